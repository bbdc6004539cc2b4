// Graphs and strip charts drawn with QCustomPlot.
//
// A graph shows its XY plots as lines in their colours (in the order the
// program drew them), its rectangles as filled boxes behind the lines, and
// its cursors as vertical lines with a small marker at the cursor's y. A strip
// chart shows its traces against the point index, one screen of
// pointsPerScreen points wide.
//
// An axis in manual mode shows the program's range. An axis in automatic
// mode, or a manual range that is empty or reversed (min >= max), is fitted to
// what is drawn.
#pragma once

#include "engine_model.h"

#include <qcustomplot.h>

#include <map>
#include <vector>

namespace engine::view {

class GraphView : public QCustomPlot {
    Q_OBJECT
  public:
    GraphView(bool stripChart, QWidget* parent);

    // Brings the plot up to date with the control and queues one replot; many
    // calls before the next event loop turn still cost one replot.
    void SyncFrom(const Control& control);

  private:
    struct CursorItems {
        QCPItemStraightLine* line = nullptr;
        QCPItemTracer* marker = nullptr;
    };

    void SyncGraph(const Control& control);
    void SyncStripChart(const Control& control);
    void SetAxis(QCPAxis* axis, const Axis& wanted, double dataLo, double dataHi, bool haveData,
                 double pad);

    bool strip_;
    std::vector<QCPCurve*> curves_;
    std::vector<QCPItemRect*> rects_;
    std::map<int, CursorItems> cursors_;
    std::vector<QCPGraph*> traces_;
};

} // namespace engine::view
