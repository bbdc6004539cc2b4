// Panel and graphs: parameter transfer between globals and panels, the
// parameter fetch and run exchange, the video curve, the history chart and
// the bar graph.
#pragma once

void GetPanelValues();
void SetPanelValues();

void PushGET(int memory);
void PushRUN();

void PlotVIDEOCurve(const unsigned short* y, const double* x);
void PlotRAWGraphX8();
void PlotVIDEOBarGraph();
