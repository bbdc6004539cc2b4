/*
 * Keeps a QCustomPlot widget in step with a Control, in one of two modes fixed at construction. In
 * graph mode, XY plots become curves, the other plots become rectangles, and cursors become dashed
 * lines with square markers. In strip-chart mode, traces become graphs drawn against the point
 * index. Each sync reuses the plottables and items from earlier syncs, adding or removing at the
 * end of each list so the counts match the control. Every finite value drawn is fed into Bounds so
 * that SetAxis can fit automatic axes. SyncFrom is the entry point: it picks the mode, sets the
 * axis labels and queues a replot.
 */
#include "graph_view.h"

#include "view_style.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::view {

namespace {

// Smallest and largest finite values seen; empty until the first one.
struct Bounds {
    // Starting at +infinity and -infinity means the first finite Add sets both ends; until then lo
    // > hi, which is what Empty tests. Adding 3, NaN, then -2 gives lo -2 and hi 3, with the NaN
    // ignored.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void Add(double v) {
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool Empty() const { return lo > hi; }
};

// Gives one axis the panel's look: 8-point tick labels, axis-coloured pens, ticks that point only
// into the plot area, a dotted grid with a solid zero line, and no sub-grid.
void StyleAxis(QCPAxis* axis) {
    QFont tickFont = axis->tickLabelFont();
    tickFont.setPointSize(8);
    axis->setTickLabelFont(tickFont);
    axis->setTickLabelColor(AxisColor());
    axis->setLabelColor(AxisColor());
    axis->setBasePen(QPen(AxisColor(), 1));
    axis->setTickPen(QPen(AxisColor(), 1));
    axis->setSubTickPen(QPen(AxisColor(), 1));
    axis->setTickLengthIn(4);
    axis->setTickLengthOut(0);
    axis->setSubTickLengthIn(2);
    axis->setSubTickLengthOut(0);
    axis->grid()->setPen(QPen(GridColor(), 1, Qt::DotLine));
    axis->grid()->setZeroLinePen(QPen(GridColor(), 1, Qt::SolidLine));
    axis->grid()->setSubGridVisible(false);
}

} // namespace

GraphView::GraphView(bool stripChart, QWidget* parent) : QCustomPlot(parent), strip_(stripChart) {
    setBackground(QBrush(PanelColor()));
    axisRect()->setBackground(QBrush(PlotAreaColor()));
    // A closed box around the plot area; the top and right axes only follow
    // the bottom and left ones.
    axisRect()->setupFullAxesBox(true);
    for (QCPAxis* axis : {xAxis, yAxis, xAxis2, yAxis2})
        StyleAxis(axis);
    xAxis2->grid()->setVisible(false);
    yAxis2->grid()->setVisible(false);
    axisRect()->setMinimumMargins(QMargins(2, 4, 4, 2));
    // With no interactions the user cannot drag or zoom, so only the sync code sets the axis
    // ranges.
    setInteractions(QCP::Interactions());
    // Rectangles lie behind the lines, cursors in front of them.
    addLayer(QStringLiteral("bands"), layer(QStringLiteral("main")), QCustomPlot::limBelow);
    addLayer(QStringLiteral("cursors"), layer(QStringLiteral("main")), QCustomPlot::limAbove);
    // These ranges only show until the first sync; a strip chart starts at 0..99, the width
    // SyncStripChart gives to 100 points per screen.
    xAxis->setRange(0, strip_ ? 99 : 10);
    yAxis->setRange(0, 10);
    // viewReplots counts finished replots and goes up by one after each one.
    setProperty("viewReplots", 0);
    connect(this, &QCustomPlot::afterReplot, this,
            [this] { setProperty("viewReplots", property("viewReplots").toInt() + 1); });
}

void GraphView::SyncFrom(const Control& control) {
    if (strip_) {
        SyncStripChart(control);
    } else {
        SyncGraph(control);
    }
    xAxis->setLabel(QString::fromStdString(control.xLabel));
    yAxis->setLabel(QString::fromStdString(control.yLabel));
    // Queued: the replot runs once, at the next turn of the event loop.
    replot(QCustomPlot::rpQueuedReplot);
}

void GraphView::SetAxis(QCPAxis* axis, const Axis& wanted, double dataLo, double dataHi,
                        bool haveData, double pad) {
    // A manual range is used only when both ends are finite and min < max; otherwise the range is
    // fitted to the data, as for an automatic axis.
    if (wanted.mode == kScaleManual && std::isfinite(wanted.min) && std::isfinite(wanted.max) &&
        wanted.min < wanted.max) {
        axis->setRange(wanted.min, wanted.max);
        return;
    }
    if (!haveData) return; // nothing to fit: keep what is shown
    double lo = dataLo, hi = dataHi;
    // A single value would give a zero span, so the range widens by 5% of that value each way, or
    // by 1 around zero: 20 gives 19..21, and 0 gives -1..1.
    if (lo == hi) {
        const double half = lo == 0 ? 1.0 : std::abs(lo) * 0.05;
        lo -= half;
        hi += half;
    }
    const double span = hi - lo;
    // A span beyond what the axis can show leaves the range as it is
    // (QCustomPlot refuses such ranges).
    if (!std::isfinite(span)) return;
    // pad is a fraction of the span added at each end: data 19..21 with pad 0.05 gives 18.9..21.1.
    axis->setRange(lo - pad * span, hi + pad * span);
}

void GraphView::SyncGraph(const Control& control) {
    std::vector<const Plot*> lines, boxes;
    for (const Plot& plot : control.plots) {
        (plot.kind == PlotKind::XY ? lines : boxes).push_back(&plot);
    }
    Bounds bx, by;

    // The list shrinks or grows at its end, so index i keeps reusing the same QCPCurve for the
    // i-th XY plot.
    while (curves_.size() > lines.size()) {
        removePlottable(curves_.back());
        curves_.pop_back();
    }
    while (curves_.size() < lines.size()) {
        auto* curve = new QCPCurve(xAxis, yAxis);
        curve->setLayer(QStringLiteral("main"));
        curves_.push_back(curve);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Plot& plot = *lines[i];
        // A plot whose x and y differ in length is cut to the shorter one; the extra values are
        // neither drawn nor counted in the bounds.
        const std::size_t n = std::min(plot.x.size(), plot.y.size());
        QVector<double> keys(static_cast<qsizetype>(n)), values(static_cast<qsizetype>(n));
        for (std::size_t k = 0; k < n; ++k) {
            keys[static_cast<qsizetype>(k)] = plot.x[k];
            values[static_cast<qsizetype>(k)] = plot.y[k];
            bx.Add(plot.x[k]);
            by.Add(plot.y[k]);
        }
        // Points are joined in the order the program gave them.
        curves_[i]->setData(keys, values);
        curves_[i]->setPen(QPen(Rgb(plot.color), 1.5));
    }

    while (rects_.size() > boxes.size()) {
        removeItem(rects_.back());
        rects_.pop_back();
    }
    while (rects_.size() < boxes.size()) {
        auto* rect = new QCPItemRect(this);
        rect->setLayer(QStringLiteral("bands"));
        rects_.push_back(rect);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Plot& box = *boxes[i];
        QCPItemRect* rect = rects_[i];
        const bool finite = std::isfinite(box.x1) && std::isfinite(box.x2) &&
                            std::isfinite(box.y1) && std::isfinite(box.y2);
        // A box with a non-finite corner is hidden rather than removed, so rectangles stay paired
        // with their index, and its corners stay out of the bounds.
        rect->setVisible(finite);
        if (!finite) continue;
        // Sorting the corners lets a box given as x1 5, x2 1 still span 1..5; the top left takes
        // the larger y because the y axis grows upward.
        rect->topLeft->setCoords(std::min(box.x1, box.x2), std::max(box.y1, box.y2));
        rect->bottomRight->setCoords(std::max(box.x1, box.x2), std::min(box.y1, box.y2));
        rect->setPen(QPen(Rgb(box.color), 1));
        rect->setBrush(QBrush(Rgb(box.fillColor)));
        bx.Add(box.x1);
        bx.Add(box.x2);
        by.Add(box.y1);
        by.Add(box.y2);
    }

    // Cursors are keyed by their number: items for numbers the control no longer has are removed
    // here, and items for new numbers are made below.
    for (auto it = cursors_.begin(); it != cursors_.end();) {
        if (control.cursors.count(it->first) == 0) {
            removeItem(it->second.line);
            removeItem(it->second.marker);
            it = cursors_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [number, cursor] : control.cursors) {
        // operator[] inserts an empty CursorItems for a new number, and the null line check then
        // fills it, so pens and colour are set only once per cursor.
        CursorItems& items = cursors_[number];
        const QColor color = CursorColor(number);
        if (items.line == nullptr) {
            items.line = new QCPItemStraightLine(this);
            items.line->setLayer(QStringLiteral("cursors"));
            items.line->setPen(QPen(color, 1, Qt::DashLine));
            items.marker = new QCPItemTracer(this);
            items.marker->setLayer(QStringLiteral("cursors"));
            items.marker->setStyle(QCPItemTracer::tsSquare);
            items.marker->setSize(7);
            items.marker->setPen(QPen(color, 1));
            items.marker->setBrush(QBrush(color));
        }
        const bool finite = std::isfinite(cursor.x) && std::isfinite(cursor.y);
        items.line->setVisible(finite);
        items.marker->setVisible(finite);
        if (!finite) continue;
        // Two points on the same x make the line vertical and endless.
        items.line->point1->setCoords(cursor.x, 0);
        items.line->point2->setCoords(cursor.x, 1);
        items.marker->position->setCoords(cursor.x, cursor.y);
        bx.Add(cursor.x);
        by.Add(cursor.y);
    }

    // The x axis gets no padding, so lines reach the plot edges; the y axis gets 5% at each end.
    SetAxis(xAxis, control.xAxis, bx.lo, bx.hi, !bx.Empty(), 0.0);
    SetAxis(yAxis, control.yAxis, by.lo, by.hi, !by.Empty(), 0.05);
}

void GraphView::SyncStripChart(const Control& control) {
    // Entries past the number of traces only keep a colour for later.
    const std::size_t n =
        std::min(control.traces.size(), static_cast<std::size_t>(std::max(control.numTraces, 0)));
    // n is capped by numTraces, clamped at 0: five traces with numTraces 3 draw three, and a
    // negative count draws none.
    while (traces_.size() > n) {
        removeGraph(traces_.back());
        traces_.pop_back();
    }
    while (traces_.size() < n)
        traces_.push_back(addGraph(xAxis, yAxis));
    Bounds by;
    for (std::size_t t = 0; t < n; ++t) {
        const Trace& trace = control.traces[t];
        const auto count = static_cast<qsizetype>(trace.points.size());
        QVector<double> keys(count), values(count);
        for (qsizetype k = 0; k < count; ++k) {
            // A point's key is its index, so point 0 sits at the left edge.
            keys[k] = static_cast<double>(k);
            values[k] = trace.points[static_cast<std::size_t>(k)];
            by.Add(values[k]);
        }
        // The final true tells QCustomPlot the keys are already sorted, which holds since they run
        // 0, 1, 2 and so on.
        traces_[t]->setData(keys, values, true);
        traces_[t]->setPen(QPen(Rgb(trace.color), 1.5));
    }
    // One screen of points, the oldest at the left.
    const int points = std::max(control.pointsPerScreen, 2);
    // The x range follows the screen width whatever the x axis mode: 100 points give 0..99, and
    // anything under 2 gives 0..1, so the range never collapses.
    xAxis->setRange(0, points - 1);
    SetAxis(yAxis, control.yAxis, by.lo, by.hi, !by.Empty(), 0.05);
}

} // namespace engine::view
