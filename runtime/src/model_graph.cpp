// Graphs and strip charts: plots, cursors, axis scaling and strip-chart
// traces. The model keeps copies of all plotted data; the caller's arrays
// may change or go away right after the call.
//
// Error codes as in model_values.cpp: kUiNoSuchPanel, kUiNoSuchCtrl;
// kUiBadType for a control of the wrong kind or a bad argument;
// kUiBadAttribute for an unknown trace attribute.
#include "model_state.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace engine;
using namespace engine::model;

namespace {

struct Target {
    Panel* panel = nullptr;
    Control* control = nullptr;
    int error = 0;
};

// Looks up a control that must be of one of the given kinds.
Target Lookup(int panel, int control, CtrlKind kind, CtrlKind alsoKind) {
    Target t;
    t.panel = MutablePanel(panel);
    if (!t.panel) {
        t.error = kUiNoSuchPanel;
        return t;
    }
    t.control = MutableControl(*t.panel, control);
    if (!t.control) {
        t.error = kUiNoSuchCtrl;
    } else if (t.control->kind != kind && t.control->kind != alsoKind) {
        t.error = kUiBadType;
    }
    return t;
}

Target Lookup(int panel, int control, CtrlKind kind) { return Lookup(panel, control, kind, kind); }

// Plot handles count up from 1 per graph; after INT_MAX - 1 plots they start
// again at 1, skipping handles still in use.
int NextPlotHandle(Control& c) {
    for (;;) {
        const int h = c.nextPlotHandle > 0 ? c.nextPlotHandle : 1;
        c.nextPlotHandle = h >= INT_MAX - 1 ? 1 : h + 1;
        const bool used = std::any_of(c.plots.begin(), c.plots.end(),
                                      [h](const Plot& p) { return p.handle == h; });
        if (!used) return h;
    }
}

template <class Y>
int PlotXYPoints(int panel, int control, const double* x, const Y* y, int numberOfPoints,
                 int plotStyle, int pointStyle, int lineStyle, int color) {
    Target t = Lookup(panel, control, CtrlKind::Graph);
    if (t.error) return t.error;
    if (!x || !y || numberOfPoints <= 0 || numberOfPoints > kMaxPlotPoints || !IsColor(color)) {
        return kUiBadType;
    }
    Plot plot;
    plot.kind = PlotKind::XY;
    plot.x.assign(x, x + numberOfPoints);
    plot.y.reserve(static_cast<std::size_t>(numberOfPoints));
    for (int i = 0; i < numberOfPoints; ++i)
        plot.y.push_back(static_cast<double>(y[i]));
    plot.color = color;
    plot.plotStyle = plotStyle;
    plot.pointStyle = pointStyle;
    plot.lineStyle = lineStyle;
    plot.handle = NextPlotHandle(*t.control);
    t.control->plots.push_back(std::move(plot));
    Touch(*t.panel, *t.control);
    return t.control->plots.back().handle;
}

} // namespace

// pointFrequency (draw a point marker every n-th point) is not kept: the view
// draws every point.
int PlotXY(int panel, int control, const double* x, const unsigned short* y, int numberOfPoints,
           int plotStyle, int pointStyle, int lineStyle, int /*pointFrequency*/, int color) {
    return PlotXYPoints(panel, control, x, y, numberOfPoints, plotStyle, pointStyle, lineStyle,
                        color);
}

int PlotXY(int panel, int control, const double* x, const double* y, int numberOfPoints,
           int plotStyle, int pointStyle, int lineStyle, int /*pointFrequency*/, int color) {
    return PlotXYPoints(panel, control, x, y, numberOfPoints, plotStyle, pointStyle, lineStyle,
                        color);
}

int PlotRectangle(int panel, int control, double x1, double y1, double x2, double y2,
                  int frameColor, int fillColor) {
    Target t = Lookup(panel, control, CtrlKind::Graph);
    if (t.error) return t.error;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
        !IsColor(frameColor) || !IsColor(fillColor)) {
        return kUiBadType;
    }
    Plot plot;
    plot.kind = PlotKind::Rectangle;
    plot.x1 = x1;
    plot.y1 = y1;
    plot.x2 = x2;
    plot.y2 = y2;
    plot.color = frameColor;
    plot.fillColor = fillColor;
    plot.handle = NextPlotHandle(*t.control);
    t.control->plots.push_back(plot);
    Touch(*t.panel, *t.control);
    return plot.handle;
}

// drawMode (redraw now or later) does not matter to the model: the view
// redraws at its own pace.
int DeleteGraphPlot(int panel, int control, int plotHandle, int /*drawMode*/) {
    Target t = Lookup(panel, control, CtrlKind::Graph);
    if (t.error) return t.error;
    std::vector<Plot>& plots = t.control->plots;
    if (plotHandle == -1) {
        plots.clear();
    } else {
        auto it = std::find_if(plots.begin(), plots.end(),
                               [plotHandle](const Plot& p) { return p.handle == plotHandle; });
        if (it == plots.end()) return kUiBadType;
        plots.erase(it);
    }
    Touch(*t.panel, *t.control);
    return 0;
}

// Cursors are numbered from 1 up to the number the resource file gives the
// graph.
int SetGraphCursor(int panel, int control, int cursorNumber, double x, double y) {
    Target t = Lookup(panel, control, CtrlKind::Graph);
    if (t.error) return t.error;
    auto it = t.control->cursors.find(cursorNumber);
    if (it == t.control->cursors.end() || !std::isfinite(x) || !std::isfinite(y)) return kUiBadType;
    it->second = Cursor{x, y};
    Touch(*t.panel, *t.control);
    return 0;
}

// Manual scaling needs finite bounds with min < max; automatic scaling keeps
// the last manual bounds for a later switch back.
int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max) {
    Target t = Lookup(panel, control, CtrlKind::Graph, CtrlKind::StripChart);
    if (t.error) return t.error;
    if (axis != kAxisX && axis != kAxisLeftY) return kUiBadType;
    Axis& a = axis == kAxisX ? t.control->xAxis : t.control->yAxis;
    if (mode == kScaleManual) {
        if (!std::isfinite(min) || !std::isfinite(max) || !(min < max)) return kUiBadType;
        a.min = min;
        a.max = max;
    } else if (mode != kScaleAuto) {
        return kUiBadType;
    }
    a.mode = mode;
    Touch(*t.panel, *t.control);
    return 0;
}

int PlotStripChart(int panel, int control, const double* values, int numberOfPoints, int startIndex,
                   int skip) {
    Target t = Lookup(panel, control, CtrlKind::StripChart);
    if (t.error) return t.error;
    if (!values || numberOfPoints <= 0 || numberOfPoints > kMaxPlotPoints || startIndex < 0 ||
        skip < 0) {
        return kUiBadType;
    }
    Control& c = *t.control;
    const int traces = std::clamp(c.numTraces, 1, kMaxTraces);
    if (c.traces.size() < static_cast<std::size_t>(traces)) c.traces.resize(traces);
    const long long step = static_cast<long long>(skip) + 1;
    for (int k = 0; k < numberOfPoints; ++k) {
        const long long index = startIndex + k * step;
        c.traces[static_cast<std::size_t>(k % traces)].points.push_back(values[index]);
    }
    // Each trace keeps its newest pointsPerScreen points.
    const std::size_t keep = static_cast<std::size_t>(std::max(c.pointsPerScreen, 1));
    for (int i = 0; i < traces; ++i) {
        std::vector<double>& points = c.traces[static_cast<std::size_t>(i)].points;
        if (points.size() > keep) {
            points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(keep));
        }
    }
    Touch(*t.panel, c);
    return 0;
}

// Traces are numbered from 1. A colour may be given to a trace above the
// chart's current number of traces, ahead of raising kAttrNumTraces; it is
// kept for that trace.
int SetTraceAttribute(int panel, int control, int trace, int attribute, int value) {
    Target t = Lookup(panel, control, CtrlKind::StripChart);
    if (t.error) return t.error;
    if (attribute != kAttrTraceColor) return kUiBadAttribute;
    if (trace < 1 || trace > kMaxTraces || !IsColor(value)) return kUiBadType;
    std::vector<Trace>& traces = t.control->traces;
    if (traces.size() < static_cast<std::size_t>(trace)) traces.resize(trace);
    traces[static_cast<std::size_t>(trace - 1)].color = value;
    Touch(*t.panel, *t.control);
    return 0;
}
