// Graphs and strip charts.
#include "model_test_support.h"

#include <cmath>

namespace {

// Each plot call copies the arrays into the graph, so later changes to them alter nothing.
// Unsigned 16-bit y values are stored as doubles, with 65535 intact.
TEST_F(ModelTest, PlotsKeepACopyOfTheirDataUntilDeleted) {
    double x[3] = {0, 4, 8};
    unsigned short y16[3] = {10, 20, 65535};
    double y[3] = {1.5, 2.5, 3.5};
    const int a = PlotXY(main_, kGraph, x, y16, 3, 5, 10, 0, 1, 0xFF0000);
    const int b = PlotXY(main_, kGraph, x, y, 3, 5, 10, 0, 1, 0x008000);
    const int r = PlotRectangle(main_, kGraph, -50, 0, 612, 0.25, 0x00FF00, 0x00FF00);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(r, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, r);
    x[0] = 99; // the caller's arrays may change at once
    y16[0] = 99;

    // This is a reference into the graph's plot list, so later deletions show in it without
    // another lookup.
    const auto& plots = engine::FindControl(main_, kGraph)->plots;
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots[0].x, (std::vector<double>{0, 4, 8}));
    EXPECT_EQ(plots[0].y, (std::vector<double>{10, 20, 65535}));
    EXPECT_EQ(plots[0].color, 0xFF0000);
    EXPECT_EQ(plots[1].y, (std::vector<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(plots[2].kind, engine::PlotKind::Rectangle);
    EXPECT_EQ(plots[2].x1, -50);
    EXPECT_EQ(plots[2].y2, 0.25);
    EXPECT_EQ(plots[2].fillColor, 0x00FF00);

    // Deleting by handle removes only that plot and keeps the order of the rest.
    EXPECT_EQ(DeleteGraphPlot(main_, kGraph, b, 1), 0);
    ASSERT_EQ(plots.size(), 2u);
    EXPECT_EQ(plots[1].handle, r);
    EXPECT_EQ(DeleteGraphPlot(main_, kGraph, b, 1), kUiBadType); // already gone
    // A handle of -1 removes every plot, and it still succeeds on an empty graph, unlike a single
    // handle that is already gone.
    EXPECT_EQ(DeleteGraphPlot(main_, kGraph, -1, 0), 0);
    EXPECT_TRUE(plots.empty());
    EXPECT_EQ(DeleteGraphPlot(main_, kGraph, -1, 0), 0);
    // A plot added after all the deletions gets a fresh handle.
    EXPECT_NE(PlotXY(main_, kGraph, x, y, 1, 0, 0, 0, 1, 0), a); // handles are not reused
}

TEST_F(ModelTest, BadPlotArgumentsFailWithoutPlotting) {
    const double x[2] = {0, 1};
    const double y[2] = {0, 1};
    EXPECT_EQ(PlotXY(main_, kGraph, x, y, 0, 0, 0, 0, 1, 0), kUiBadType);
    EXPECT_EQ(PlotXY(main_, kGraph, x, y, -5, 0, 0, 0, 1, 0), kUiBadType);
    EXPECT_EQ(PlotXY(main_, kGraph, nullptr, y, 2, 0, 0, 0, 1, 0), kUiBadType);
    EXPECT_EQ(PlotXY(main_, kGraph, x, static_cast<const double*>(nullptr), 2, 0, 0, 0, 1, 0),
              kUiBadType);
    // Colours are 24-bit, so 0x1000000, one above 0xFFFFFF, is refused.
    EXPECT_EQ(PlotXY(main_, kGraph, x, y, 2, 0, 0, 0, 1, 0x1000000), kUiBadType);
    // XY plots go only to a graph, not to a numeric or to a strip chart.
    EXPECT_EQ(PlotXY(main_, kNumWord, x, y, 2, 0, 0, 0, 1, 0), kUiBadType);
    EXPECT_EQ(PlotXY(main_, kChart, x, y, 2, 0, 0, 0, 1, 0), kUiBadType);
    EXPECT_EQ(PlotRectangle(main_, kGraph, std::nan(""), 0, 1, 1, 0, 0), kUiBadType);
    EXPECT_TRUE(engine::FindControl(main_, kGraph)->plots.empty());
}

// Cursors 1 and 3 are set on the graph, and 0 and 4 are refused. Axis calls change only the named
// axis and also work on the strip chart.
TEST_F(ModelTest, CursorsAndAxesFollowTheirCalls) {
    EXPECT_EQ(SetGraphCursor(main_, kGraph, 1, 512, 1.0), 0);
    EXPECT_EQ(SetGraphCursor(main_, kGraph, 3, 1024, 1.0), 0);
    const engine::Control* g = engine::FindControl(main_, kGraph);
    EXPECT_EQ(g->cursors.at(1).x, 512);
    EXPECT_EQ(g->cursors.at(3).x, 1024);
    EXPECT_EQ(g->cursors.at(3).y, 1.0);
    EXPECT_EQ(SetGraphCursor(main_, kGraph, 0, 1, 1), kUiBadType);
    EXPECT_EQ(SetGraphCursor(main_, kGraph, 4, 1, 1), kUiBadType);
    EXPECT_EQ(SetGraphCursor(main_, kChart, 1, 1, 1), kUiBadType);

    EXPECT_EQ(SetAxisScalingMode(main_, kGraph, kAxisLeftY, kScaleManual, 0, 256), 0);
    EXPECT_EQ(g->yAxis.mode, kScaleManual);
    EXPECT_EQ(g->yAxis.max, 256);
    EXPECT_EQ(SetAxisScalingMode(main_, kGraph, kAxisX, kScaleAuto, 0, 0), 0);
    EXPECT_EQ(g->xAxis.mode, kScaleAuto);
    EXPECT_EQ(SetAxisScalingMode(main_, kChart, kAxisLeftY, kScaleManual, 940, 1200), 0);
    EXPECT_EQ(engine::FindControl(main_, kChart)->yAxis.min, 940);
    // An empty or reversed manual range, an unknown axis or mode: refused, unchanged.
    EXPECT_EQ(SetAxisScalingMode(main_, kGraph, kAxisLeftY, kScaleManual, 5, 5), kUiBadType);
    EXPECT_EQ(SetAxisScalingMode(main_, kGraph, kAxisLeftY, kScaleManual, 9, 1), kUiBadType);
    EXPECT_EQ(SetAxisScalingMode(main_, kGraph, 7, kScaleAuto, 0, 1), kUiBadType);
    EXPECT_EQ(SetAxisScalingMode(main_, kGraph, kAxisX, 9, 0, 1), kUiBadType);
    EXPECT_EQ(SetAxisScalingMode(main_, kNumWord, kAxisX, kScaleAuto, 0, 1), kUiBadType);
    EXPECT_EQ(g->yAxis.max, 256);
}

// Returns a copy of one trace's points; at() throws if the chart lacks that trace.
std::vector<double> Points(int panel, int trace) {
    return engine::FindControl(panel, kChart)->traces.at(trace).points;
}

// Values go to the traces in turn: with two traces, array value k goes to trace k mod 2. Each
// trace keeps at most pointsPerScreen points.
TEST_F(ModelTest, StripChartValuesAreInterleavedOverTracesAndWindowed) {
    // Two traces, four points per screen.
    const double v[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(PlotStripChart(main_, kChart, v, 6, 0, 0), 0);
    EXPECT_EQ(Points(main_, 0), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(Points(main_, 1), (std::vector<double>{1, 3, 5}));
    // Trace 0 now holds 0, 2, 4, 6, 8, 10, and keeping the newest four leaves 4, 6, 8, 10.
    EXPECT_EQ(PlotStripChart(main_, kChart, v + 6, 6, 0, 0), 0);
    EXPECT_EQ(Points(main_, 0), (std::vector<double>{4, 6, 8, 10})); // only the newest 4
    EXPECT_EQ(Points(main_, 1), (std::vector<double>{5, 7, 9, 11}));

    // Start index and skip pick values 1, 4, 7, 10 from the array.
    EXPECT_EQ(PlotStripChart(main_, kChart, v, 4, 1, 2), 0);
    EXPECT_EQ(Points(main_, 0), (std::vector<double>{8, 10, 1, 7}));
    EXPECT_EQ(Points(main_, 1), (std::vector<double>{9, 11, 4, 10}));

    // Fewer points per screen drops the oldest.
    SetCtrlAttribute(main_, kChart, kAttrPointsPerScreen, 2);
    EXPECT_EQ(Points(main_, 0), (std::vector<double>{1, 7}));

    EXPECT_EQ(PlotStripChart(main_, kChart, v, 0, 0, 0), kUiBadType);
    EXPECT_EQ(PlotStripChart(main_, kChart, nullptr, 2, 0, 0), kUiBadType);
    EXPECT_EQ(PlotStripChart(main_, kChart, v, 2, -1, 0), kUiBadType);
    EXPECT_EQ(PlotStripChart(main_, kChart, v, 2, 0, -1), kUiBadType);
    EXPECT_EQ(PlotStripChart(main_, kGraph, v, 2, 0, 0), kUiBadType);
}

// Colours of traces 3 to 5 are set while the chart still has its two loaded traces, yet they
// survive. Setting the count to 5 again on the second refresh keeps the points, so the window
// spans both calls.
TEST_F(ModelTest, HistoryChartRefreshKeepsColoursSetBeforeTheTraceCount) {
    // The history refresh: points per screen, trace colours of traces 1 to 5,
    // then the number of traces, then 100 samples of 5 values.
    const int colours[5] = {0x008000, 0x008000, 0x000000, 0xFF0000, 0xFF0000};
    std::vector<double> history(500);
    for (int k = 0; k < 500; ++k)
        history[k] = k;
    for (int refresh = 0; refresh < 2; ++refresh) {
        SetCtrlAttribute(main_, kChart, kAttrPointsPerScreen, 101);
        SetCtrlAttribute(main_, kChart, kAttrChartScrollMode, 1);
        for (int t = 1; t <= 5; ++t) {
            EXPECT_EQ(SetTraceAttribute(main_, kChart, t, kAttrTraceColor, colours[t - 1]), 0);
        }
        SetCtrlAttribute(main_, kChart, kAttrNumTraces, 5);
        // 500 values over 5 traces make 100 samples per trace. Two refreshes give 200, of which
        // the newest 101 stay: the second call's 100 and sample 99 of the first.
        EXPECT_EQ(PlotStripChart(main_, kChart, history.data(), 500, 0, 0), 0);
    }
    const engine::Control* chart = engine::FindControl(main_, kChart);
    ASSERT_EQ(chart->traces.size(), 5u);
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(chart->traces[t].color, colours[t]);
        ASSERT_EQ(chart->traces[t].points.size(), 101u); // 200 plotted, 101 kept
        // Sample 99 holds values 495 to 499 in both calls, so the back and the front are both 495
        // + t.
        EXPECT_EQ(chart->traces[t].points.back(), 495 + t);
        EXPECT_EQ(chart->traces[t].points.front(), 5 * 99 + t); // sample 99 of the first call
    }
    // Trace numbers start at 1, the attribute must be a trace attribute, and the graph has no
    // traces to colour.
    EXPECT_EQ(SetTraceAttribute(main_, kChart, 0, kAttrTraceColor, 0), kUiBadType);
    EXPECT_EQ(SetTraceAttribute(main_, kChart, 1, kAttrColor, 0), kUiBadAttribute);
    EXPECT_EQ(SetTraceAttribute(main_, kGraph, 1, kAttrTraceColor, 0), kUiBadType);

    // Changing the number of traces starts the chart afresh.
    SetCtrlAttribute(main_, kChart, kAttrNumTraces, 3);
    ASSERT_EQ(chart->traces.size(), 3u);
    EXPECT_TRUE(chart->traces[0].points.empty());
    EXPECT_EQ(chart->traces[2].color, 0x000000);
}

} // namespace
