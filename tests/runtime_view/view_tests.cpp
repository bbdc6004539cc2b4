// The engine's window driven as a person drives it: real widgets on the
// offscreen platform, real mouse clicks, keys and close boxes. What reaches
// the program is checked where the program sees it, in its callbacks, after
// the event loop (ProcessSystemEvents) has delivered the queued events.
#include "engine.h"
#include "engine_model.h"
#include "view_counters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Control IDs of panel 1 of view_test.uir.
enum : int {
    // Must match the control numbers in panel 1 of the resource file. Record receives these same
    // numbers as its control argument, and EventsOf filters the log by them.
    kRun = 1,
    kThreshold = 2,
    kPort = 3,
    kRam = 4,
    kEeprom = 5,
    kStep1 = 6,
    kParaToggle = 7,
    kZoom = 8,
    kLength = 9,
    kCaption = 10,
    kStatus = 11,
    kLogo = 13,
    kVideo = 14,
    kHistory = 15,
    kLocked = 16,
};

// One event as a callback received it, with the control's value at that
// moment (what the program would read with GetCtrlVal).
struct Seen {
    // panel is the handle the callback received. control is 0 for panel events, which RecordPanel
    // logs, so they never mix with a control's events.
    int panel, control, event;
    // NaN for panel events, which have no control value.
    double value;
};
// Every callback in order of arrival. init clears it before each test, and tests that check one
// step at a time clear it themselves between steps.
std::vector<Seen> gSeen;

// Registered in main as the "Record" control callback. It reads the control's value as a double
// when the event arrives, so a test can tell whether the model already held the new value when the
// event was raised.
int Record(int panel, int control, int event, void*, int, int) {
    double value = NAN;
    GetCtrlVal(panel, control, &value);
    gSeen.push_back({panel, control, event, value});
    return 0;
}

// Panel-level counterpart, registered as "RecordPanel". It logs control 0 so that EVENT_CLOSE and
// other panel events stand apart from control events.
int RecordPanel(int panel, int event, void*, int, int) {
    gSeen.push_back({panel, 0, event, NAN});
    return 0;
}

// Filters by control id only, keeping the order of delivery. This lets tests compare whole
// sequences such as {EVENT_LEFT_CLICK, EVENT_COMMIT} rather than single events.
std::vector<int> EventsOf(int control) {
    std::vector<int> events;
    for (const Seen& s : gSeen) {
        if (s.control == control) events.push_back(s.event);
    }
    return events;
}

// Runs the event loop until the queued events are delivered.
void Deliver() {
    // Turns the loop at most 100 times while the engine reports queued user events, so a queue
    // that keeps refilling cannot hang a test. The extra turn afterwards lets whatever the last
    // delivery queued run too.
    for (int i = 0; i < 100 && engine::UserEventsPending(); ++i)
        ProcessSystemEvents();
    ProcessSystemEvents();
}

// Runs the event loop until the windows show the model as it is now, then a
// few more turns for what a frame queues (replots, repaints).
void Settle() {
    // Waits at most 3000 ms for the drawn revision to catch up with the model's revision. If it
    // never does, the loop simply ends and the test's own checks report the difference instead of
    // hanging.
    QElapsedTimer t;
    t.start();
    while (engine::view::DrawnRevision() != engine::ModelRevision() && t.elapsed() < 3000) {
        ProcessSystemEvents();
    }
    // Three more turns for the work a drawn frame queues after itself, such as replots and
    // repaints.
    for (int i = 0; i < 3; ++i)
        ProcessSystemEvents();
}

// Matches a top-level window by its panelHandle property. Returns nullptr once the engine has
// removed the window, which cleanup and WindowFollowsHideShowAndDiscard rely on.
QWidget* WindowOf(int panel) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->property("panelHandle").toInt() == panel) return w;
    }
    return nullptr;
}

// Counters the view keeps as dynamic properties on its widgets. Tests only compare values taken
// before and after a burst, since earlier frames have already raised the totals.
int Refreshes(const QWidget* w) { return w->property("viewRefreshes").toInt(); }
int Replots(const QWidget* w) { return w->property("viewReplots").toInt(); }

using Events = std::vector<int>;

} // namespace

// Qt Test runs init before every test slot and cleanup after it. Each test therefore starts from a
// freshly reset engine with panel 1 loaded, shown and active.
class ViewTest : public QObject {
    Q_OBJECT

    int panel_ = 0;
    // Found in init from the panel handle. cleanup discards that window, so the pointer is not
    // used after a test ends.
    QWidget* window_ = nullptr;

    // Finds a widget by object name, which the view takes from the control's name in the resource
    // file. On a miss it warns with the name and returns nullptr.
    template <class W> W* Ctrl(const char* name) {
        W* w = window_->findChild<W*>(QString::fromLatin1(name));
        if (w == nullptr) qWarning("no widget %s", name);
        return w;
    }

  private slots:
    // Order matters here. The window exists to be found only after DisplayPanel and a settled
    // frame, and it must be active for key clicks and focus changes to reach its widgets.
    void init() {
        engine::ResetForTests();
        gSeen.clear();
        // Parent 0 makes it a top-level panel; 1 selects panel 1 of the file. QVERIFY requires a
        // positive handle.
        panel_ = LoadPanel(0, VIEW_TEST_UIR, 1);
        QVERIFY(panel_ > 0);
        DisplayPanel(panel_);
        Settle();
        window_ = WindowOf(panel_);
        QVERIFY(window_ != nullptr);
        QVERIFY(window_->isVisible());
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
    }

    // Resets, settles, then proves the window is gone, so no panel left by one test can take the
    // next test's input.
    void cleanup() {
        engine::ResetForTests();
        Settle();
        QVERIFY(WindowOf(panel_) == nullptr);
    }

    // The title and the 900 by 620 size come from the panel as loaded; the window must show both.
    void WindowMirrorsThePanelTitleAndSize() {
        QCOMPARE(window_->windowTitle(), QStringLiteral("View test"));
        QCOMPARE(window_->size(), QSize(900, 620));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Tavrik-Scope"));
    }

    // A full press and release on the button yields the mouse event first and the commit second,
    // both within one delivery.
    void ButtonClickRaisesLeftClickThenCommit() {
        QTest::mouseClick(Ctrl<QPushButton>("VIEW_BTNRun"), Qt::LeftButton);
        Deliver();
        QCOMPARE(EventsOf(kRun), (Events{EVENT_LEFT_CLICK, EVENT_COMMIT}));
    }

    // Releasing at (-30, -30), outside the button, cancels the press. The program still sees the
    // left click raised by the press, but no commit follows.
    void ButtonPressedAndReleasedElsewhereRaisesLeftClickOnly() {
        auto* run = Ctrl<QPushButton>("VIEW_BTNRun");
        QTest::mousePress(run, Qt::LeftButton);
        QTest::mouseRelease(run, Qt::LeftButton, {}, QPoint(-30, -30));
        Deliver();
        QCOMPARE(EventsOf(kRun), (Events{EVENT_LEFT_CLICK}));
    }

    // Space, Return and Enter all activate a focused push button.
    void ButtonKeyActivationRaisesCommitOnly_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }
    // Keyboard activation involves no mouse, so the log must hold the commit alone.
    void ButtonKeyActivationRaisesCommitOnly() {
        QFETCH(int, key);
        auto* run = Ctrl<QPushButton>("VIEW_BTNRun");
        run->setFocus();
        QTest::keyClick(run, Qt::Key(key));
        Deliver();
        QCOMPARE(EventsOf(kRun), (Events{EVENT_COMMIT}));
    }

    // Ctrl+A selects the text so that typed digits replace the old value. Each key raises one
    // EVENT_VAL_CHANGED whose recorded value is already the new number: '5', '1', '2' give 5, 51
    // and 512.
    void NumericTypingStoresEveryChangeAndEnterCommits() {
        auto* edit = Ctrl<QDoubleSpinBox>("VIEW_NUMThreshold");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Each change is in the model when its event reaches the program.
        const struct {
            char key;
            double value;
        } typing[] = {{'5', 5}, {'1', 51}, {'2', 512}};
        for (const auto& step : typing) {
            QTest::keyClick(edit, step.key);
            Deliver();
            // Exactly one callback per key: a value change, with no commit yet.
            QCOMPARE(gSeen.size(), std::size_t{1});
            QCOMPARE(gSeen[0].event, int(EVENT_VAL_CHANGED));
            QCOMPARE(gSeen[0].value, step.value);
            gSeen.clear();
        }

        gSeen.clear();
        // Return raises only the commit, and the model holds 512 when read back as an integer.
        QTest::keyClick(edit, Qt::Key_Return);
        Deliver();
        QCOMPARE(EventsOf(kThreshold), (Events{EVENT_COMMIT}));
        unsigned short stored = 0;
        GetCtrlVal(panel_, kThreshold, &stored);
        QCOMPARE(stored, static_cast<unsigned short>(512));
    }

    // Passing focus through the edit without typing raises nothing. After an edit, losing focus
    // raises the value change and then the commit.
    void NumericLeftAfterAChangeCommitsAndLeftUnchangedDoesNot() {
        auto* edit = Ctrl<QDoubleSpinBox>("VIEW_NUMThreshold");
        auto* ring = Ctrl<QComboBox>("VIEW_DROPPort");
        edit->setFocus();
        ring->setFocus();
        Deliver();
        QCOMPARE(EventsOf(kThreshold), Events{});

        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "7");
        ring->setFocus();
        Deliver();
        QCOMPARE(EventsOf(kThreshold), (Events{EVENT_VAL_CHANGED, EVENT_COMMIT}));
    }

    // One Up step moves the value from its starting 100 to 101. An arrow step raises the change
    // and the commit together, with no Return needed.
    void NumericArrowStepRaisesValueChangedThenCommit() {
        auto* edit = Ctrl<QDoubleSpinBox>("VIEW_NUMThreshold");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Up);
        Deliver();
        QCOMPARE(EventsOf(kThreshold), (Events{EVENT_VAL_CHANGED, EVENT_COMMIT}));
        QCOMPARE(gSeen[0].value, 101.0);
    }

    // The control's range ends at 1023. Typing 9999 must leave every recorded value and the stored
    // value within range, yet Return still ends with a commit.
    void NumericTypedPastTheMaximumNeverReachesTheModel() {
        auto* edit = Ctrl<QDoubleSpinBox>("VIEW_NUMThreshold");
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "9999");
        QTest::keyClick(edit, Qt::Key_Return);
        Deliver();
        for (const Seen& s : gSeen)
            QVERIFY2(s.value <= 1023, "a value above the range was stored");
        unsigned short stored = 0;
        GetCtrlVal(panel_, kThreshold, &stored);
        QVERIFY(stored <= 1023);
        QCOMPARE(EventsOf(kThreshold).back(), int(EVENT_COMMIT));
    }

    // Down selects the next item. The stored value is that item's value, 2 for "COM2", and the
    // commit follows the change.
    void RingPickStoresTheItemValueThenValueChangedAndCommit() {
        auto* ring = Ctrl<QComboBox>("VIEW_DROPPort");
        ring->setFocus();
        QTest::keyClick(ring, Qt::Key_Down);
        Deliver();
        QCOMPARE(EventsOf(kPort), (Events{EVENT_VAL_CHANGED, EVENT_COMMIT}));
        QCOMPARE(gSeen[0].value, 2.0);
        QCOMPARE(ring->currentText(), QStringLiteral("COM2"));
    }

    // before is the stored state ahead of the click; only "radio on" starts at 1.
    void TwoStateControlsFlipStoreAndRaiseValueChangedThenCommit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("before");
        QTest::newRow("radio on") << "VIEW_RBTRam" << int(kRam) << 1;
        QTest::newRow("radio off") << "VIEW_RBTEeprom" << int(kEeprom) << 0;
        QTest::newRow("check box") << "VIEW_CheckStep1" << int(kStep1) << 0;
        QTest::newRow("toggle button") << "VIEW_TOGGBTN_Para" << int(kParaToggle) << 0;
        QTest::newRow("switch") << "VIEW_SWZoom" << int(kZoom) << 0;
    }
    // Each click flips the state. For "radio on", before is 1, so the recorded value is 1 - 1 = 0
    // and the button ends unchecked.
    void TwoStateControlsFlipStoreAndRaiseValueChangedThenCommit() {
        QFETCH(QString, name);
        QFETCH(int, control);
        QFETCH(int, before);
        // Ctrl takes a const char*. The QByteArray from toLatin1 lives until the end of this full
        // expression, which is long enough for findChild.
        auto* button = Ctrl<QAbstractButton>(name.toLatin1().constData());
        QCOMPARE(button->isChecked(), before != 0);
        QTest::mouseClick(button, Qt::LeftButton);
        Deliver();
        QCOMPARE(EventsOf(control), (Events{EVENT_VAL_CHANGED, EVENT_COMMIT}));
        QCOMPARE(gSeen[0].value, double(1 - before));
        QCOMPARE(button->isChecked(), before == 0);
    }

    // Clicking Eeprom leaves Ram at 1 in the model and checked on screen. Any grouping of radio
    // buttons has to be done by the program's callbacks.
    void RadioButtonsAreLeftToTheProgramToGroup() {
        QTest::mouseClick(Ctrl<QAbstractButton>("VIEW_RBTEeprom"), Qt::LeftButton);
        Deliver();
        Settle();
        int ram = 0;
        GetCtrlVal(panel_, kRam, &ram);
        QCOMPARE(ram, 1);
        QVERIFY(Ctrl<QAbstractButton>("VIEW_RBTRam")->isChecked());
    }

    // close() returns false because the window refuses to close. The program gets a panel-level
    // EVENT_CLOSE (control 0) and decides what to do, and the window is still visible after a
    // frame.
    void CloseBoxRaisesCloseAndTheWindowStays() {
        QVERIFY(!window_->close());
        Deliver();
        QCOMPARE(gSeen.size(), std::size_t{1});
        QCOMPARE(gSeen[0].control, 0);
        QCOMPARE(gSeen[0].event, int(EVENT_CLOSE));
        Settle();
        QVERIFY(window_->isVisible());
    }

    // Locked is dimmed in the resource file. Run is dimmed and Threshold hidden at run time, and a
    // hidden control takes its label with it. Clicks on any of these must leave the log empty.
    void DimmedOrHiddenControlsTakeNoInput() {
        auto* locked = Ctrl<QPushButton>("VIEW_BTNLocked");
        QVERIFY(!locked->isEnabled());
        QTest::mouseClick(locked, Qt::LeftButton);

        // Attributes reach the widgets only at the next frame, hence Settle before clicking.
        SetCtrlAttribute(panel_, kRun, kAttrDimmed, 1);
        SetCtrlAttribute(panel_, kThreshold, kAttrVisible, 0);
        Settle();
        auto* run = Ctrl<QPushButton>("VIEW_BTNRun");
        QVERIFY(!run->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
        QVERIFY(Ctrl<QWidget>("VIEW_NUMThreshold")->isHidden());
        QVERIFY(Ctrl<QLabel>("VIEW_NUMThreshold_label")->isHidden());
        Deliver();
        QCOMPARE(gSeen.size(), std::size_t{0});

        // Undimming gives input back to the button.
        SetCtrlAttribute(panel_, kRun, kAttrDimmed, 0);
        Settle();
        QVERIFY(run->isEnabled());
    }

    // Program-side setters change only the model. Before Settle the spin box still shows its old
    // 100; after one frame every widget shows the new state. 3.14159 appears as "3.142", three
    // decimals. Program-made changes raise no callbacks, as the empty log after Deliver shows.
    void ProgramValuesReachTheWidgetsAtTheNextFrameWithoutEvents() {
        auto* edit = Ctrl<QDoubleSpinBox>("VIEW_NUMThreshold");
        auto* length = Ctrl<QLineEdit>("VIEW_NUMLength");
        SetCtrlVal(panel_, kThreshold, 700);
        SetCtrlVal(panel_, kPort, 3);
        SetCtrlVal(panel_, kStep1, 1);
        SetCtrlVal(panel_, kZoom, 1);
        SetCtrlVal(panel_, kParaToggle, 1);
        SetCtrlVal(panel_, kLength, 3.14159);
        SetCtrlAttribute(panel_, kLength, kAttrTextBgColor, 0xFF0000);
        SetCtrlVal(panel_, kCaption, "Line Ok!");
        ReplaceTextBoxLine(panel_, kStatus, 1, "second line");
        // Setting the label also renames the widget's accessible name.
        SetCtrlAttribute(panel_, kThreshold, kAttrLabelText, "Video threshold");
        // Nothing is drawn per change; the frame timer draws.
        QCOMPARE(edit->value(), 100.0);

        Settle();
        QCOMPARE(edit->value(), 700.0);
        QCOMPARE(Ctrl<QComboBox>("VIEW_DROPPort")->currentText(), QStringLiteral("COM3"));
        QVERIFY(Ctrl<QAbstractButton>("VIEW_CheckStep1")->isChecked());
        QVERIFY(Ctrl<QAbstractButton>("VIEW_SWZoom")->isChecked());
        QVERIFY(Ctrl<QAbstractButton>("VIEW_TOGGBTN_Para")->isChecked());
        QCOMPARE(length->text(), QStringLiteral("3.142"));
        QCOMPARE(length->palette().color(QPalette::Base), QColor(0xFF, 0, 0));
        QCOMPARE(Ctrl<QLabel>("VIEW_TEXTCaption")->text(), QStringLiteral("Line Ok!"));
        QCOMPARE(Ctrl<QPlainTextEdit>("VIEW_TEXTStatus")->toPlainText(),
                 QStringLiteral("ready\nsecond line"));
        QCOMPARE(edit->accessibleName(), QStringLiteral("Video threshold"));
        QCOMPARE(Ctrl<QLabel>("VIEW_NUMThreshold_label")->text(),
                 QStringLiteral("Video threshold"));

        Deliver();
        QCOMPARE(gSeen.size(), std::size_t{0});
    }

    // Every control the engine's panel holds has a widget under the control's name, and that
    // widget's accessible name equals the control's label.
    void AccessibleNamesAreTheLabels() {
        const engine::Panel* panel = engine::FindPanel(panel_);
        QVERIFY(panel != nullptr);
        for (const auto& [id, control] : panel->controls) {
            auto* w = Ctrl<QWidget>(control.name.c_str());
            QVERIFY(w != nullptr);
            QCOMPARE(w->accessibleName(), QString::fromStdString(control.label));
        }
        QCOMPARE(Ctrl<QPushButton>("VIEW_BTNRun")->text(), QStringLiteral("Run"));
        QCOMPARE(Ctrl<QLabel>("VIEW_GRAPHVideo_label")->text(), QStringLiteral("Video"));
    }

    // Per-widget refresh and replot counters, together with the view's sync-pass count, are
    // compared against the number of frames the burst could have spanned.
    void BurstOfUpdatesCostsAtMostOneRefreshPerFrame() {
        auto* length = Ctrl<QWidget>("VIEW_NUMLength");
        auto* video = Ctrl<QCustomPlot>("VIEW_GRAPHVideo");
        auto* history = Ctrl<QCustomPlot>("VIEW_CHARTRaw");
        const int refreshes = Refreshes(length);
        const int replots = Replots(video) + Replots(history);
        const auto passes = engine::view::SyncPassCount();

        std::vector<double> x(256), y(256);
        for (int i = 0; i < 256; ++i)
            x[static_cast<std::size_t>(i)] = 4.0 * i;
        const int updates = 1000;
        QElapsedTimer t;
        t.start();
        for (int n = 0; n < updates; ++n) {
            SetCtrlVal(panel_, kLength, n * 0.001);
            for (int i = 0; i < 256; ++i)
                y[static_cast<std::size_t>(i)] = (n + i) % 1024;
            DeleteGraphPlot(panel_, kVideo, -1, kDrawDelayed);
            PlotXY(panel_, kVideo, x.data(), y.data(), 256, 0, 0, 0, 1, 0xFF0000);
            // Two values per call, so the chart receives one point on each of two traces.
            const double sample[2] = {double(n % 100), double((n * 7) % 100)};
            PlotStripChart(panel_, kHistory, sample, 2, 0, 0);
            ProcessSystemEvents();
        }
        const qint64 ms = t.elapsed();
        Settle();
        // Elapsed time divided by the frame interval, plus 4 spare frames for ones started before
        // or after the timed loop.
        const int frames = static_cast<int>(ms / engine::view::kFrameIntervalMs) + 4;
        const int lengthRefreshes = Refreshes(length) - refreshes;
        const int plotReplots = Replots(video) + Replots(history) - replots;
        const auto syncPasses = engine::view::SyncPassCount() - passes;
        qInfo("%d updates in %lld ms: %d read-out refreshes, %d replots (2 graphs), %llu frames "
              "drawn",
              updates, static_cast<long long>(ms), lengthRefreshes, plotReplots,
              static_cast<unsigned long long>(syncPasses));
        QVERIFY(lengthRefreshes <= frames);
        QVERIFY(plotReplots <= 2 * frames);
        QVERIFY(static_cast<int>(syncPasses) <= frames);
        // Also fewer than one refresh per ten updates: under 100 for 1000 updates.
        QVERIFY(lengthRefreshes < updates / 10);
        // The last value is what the screen shows.
        QCOMPARE(qobject_cast<QLineEdit*>(length)->text(), QStringLiteral("0.999"));

        // A burst with no turn of the event loop in between is one refresh.
        const int before = Refreshes(length);
        // No turn of the event loop happens inside this loop, so the whole burst shows up as
        // exactly one refresh. The last value is 999 × 0.002 = 1.998.
        for (int n = 0; n < updates; ++n)
            SetCtrlVal(panel_, kLength, n * 0.002);
        Settle();
        QCOMPARE(Refreshes(length) - before, 1);
        QCOMPARE(qobject_cast<QLineEdit*>(length)->text(), QStringLiteral("1.998"));
    }

    // Two curves, a filled rectangle and a cursor are drawn on a manually scaled graph. The
    // rectangle was given bottom 0 and top 250, so its top-left corner is (412, 250) and its
    // bottom-right corner is (612, 0).
    void GraphShowsPlotsRectanglesCursorsAndRanges() {
        std::vector<double> x(256), signal(256), threshold(256, 512.0);
        for (int i = 0; i < 256; ++i) {
            x[static_cast<std::size_t>(i)] = 4.0 * i;
            signal[static_cast<std::size_t>(i)] = 500 + 400 * std::sin(i / 20.0);
        }
        PlotXY(panel_, kVideo, x.data(), signal.data(), 256, 5, 10, 0, 1, 0xFF0000);
        PlotXY(panel_, kVideo, x.data(), threshold.data(), 256, 5, 10, 0, 1, 0x008000);
        PlotRectangle(panel_, kVideo, 412, 0.0, 612, 250, 0x00FF00, 0x00FF00);
        SetGraphCursor(panel_, kVideo, 1, 512, 100);
        SetAxisScalingMode(panel_, kVideo, kAxisX, kScaleManual, 0, 1024);
        SetAxisScalingMode(panel_, kVideo, kAxisLeftY, kScaleManual, 0, 1024);
        Settle();

        auto* plot = Ctrl<QCustomPlot>("VIEW_GRAPHVideo");
        QCOMPARE(plot->plottableCount(), 2);
        QCOMPARE(plot->plottable(0)->pen().color(), QColor(0xFF, 0, 0));
        QCOMPARE(plot->plottable(1)->pen().color(), QColor(0, 0x80, 0));
        QCOMPARE(static_cast<QCPCurve*>(plot->plottable(0))->data()->size(), 256);
        QCOMPARE(plot->xAxis->range().lower, 0.0);
        QCOMPARE(plot->xAxis->range().upper, 1024.0);

        int rects = 0, cursorLines = 0;
        for (int i = 0; i < plot->itemCount(); ++i) {
            if (auto* r = qobject_cast<QCPItemRect*>(plot->item(i))) {
                ++rects;
                QCOMPARE(r->brush().color(), QColor(0, 0xFF, 0));
                QCOMPARE(r->topLeft->coords(), QPointF(412, 250));
                QCOMPARE(r->bottomRight->coords(), QPointF(612, 0));
            }
            if (auto* line = qobject_cast<QCPItemStraightLine*>(plot->item(i))) {
                // Cursor lines are told apart by x: only cursor 1 was placed at 512.
                if (line->point1->coords().x() == 512) ++cursorLines;
            }
        }
        QCOMPARE(rects, 1);
        QCOMPARE(cursorLines, 1);

        // An empty or reversed manual range is fitted to the data instead.
        SetAxisScalingMode(panel_, kVideo, kAxisX, kScaleManual, 1.0, 0.0);
        // Low 1 above high 0 on X and an equal low and high on Y are both fitted to the data
        // instead. The last x is 4 × 255 = 1020, so X must reach at least 1020.
        SetAxisScalingMode(panel_, kVideo, kAxisLeftY, kScaleManual, 5.0, 5.0);
        Settle();
        for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
            QVERIFY(std::isfinite(axis->range().lower) && std::isfinite(axis->range().upper));
            QVERIFY(axis->range().lower < axis->range().upper);
        }
        QVERIFY(plot->xAxis->range().upper >= 1020);

        // Deleting every plot (-1) also removes the rectangle. Cursor items are not checked here.
        DeleteGraphPlot(panel_, kVideo, -1, kDrawImmediate);
        Settle();
        QCOMPARE(plot->plottableCount(), 0);
        for (int i = 0; i < plot->itemCount(); ++i) {
            QVERIFY(qobject_cast<QCPItemRect*>(plot->item(i)) == nullptr);
        }
    }

    // 120 values over 2 traces make 60 points per trace, but one screen holds 50 (x 0 to 49).
    // Trace 1 then shows i = 10 to 59, ending at 59. Trace attributes 1 and 2 map to graphs 0 and
    // 1.
    void StripChartShowsOneScreenOfEachTraceInItsColour() {
        SetTraceAttribute(panel_, kHistory, 1, kAttrTraceColor, 0x008000);
        SetTraceAttribute(panel_, kHistory, 2, kAttrTraceColor, 0xFF0000);
        std::vector<double> values;
        for (int i = 0; i < 60; ++i) {
            values.push_back(i);
            values.push_back(100 - i);
        }
        PlotStripChart(panel_, kHistory, values.data(), static_cast<int>(values.size()), 0, 0);
        Settle();

        auto* chart = Ctrl<QCustomPlot>("VIEW_CHARTRaw");
        QCOMPARE(chart->graphCount(), 2);
        QCOMPARE(chart->graph(0)->pen().color(), QColor(0, 0x80, 0));
        QCOMPARE(chart->graph(1)->pen().color(), QColor(0xFF, 0, 0));
        QCOMPARE(chart->graph(0)->data()->size(), 50);
        // The newest point is at the right end of the screen.
        QCOMPARE((chart->graph(0)->data()->end() - 1)->value, 59.0);
        QCOMPARE(chart->xAxis->range().lower, 0.0);
        QCOMPARE(chart->xAxis->range().upper, 49.0);
        QCOMPARE(chart->yAxis->range().upper, 100.0);
    }

    // Each panel call shows up on the window only after a frame: hidden, shown again, then gone.
    void WindowFollowsHideShowAndDiscard() {
        HidePanel(panel_);
        Settle();
        QVERIFY(!window_->isVisible());
        DisplayPanel(panel_);
        Settle();
        QVERIFY(window_->isVisible());
        DiscardPanel(panel_);
        Settle();
        QVERIFY(WindowOf(panel_) == nullptr);
    }

    // A 200 by 100 image is shown at 80 by 40, keeping its 2:1 shape. DisplayImageFile returns 0
    // when it loads.
    void PictureShowsItsImageScaledToFit() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        QCOMPARE(DisplayImageFile(panel_, kLogo, path.toLocal8Bit().constData()), 0);
        Settle();
        const QPixmap shown = Ctrl<QLabel>("VIEW_PICTLogo")->pixmap();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.size(), QSize(80, 40));
    }

    // The new control's widget name is not known in advance, so it is found by its controlId
    // property. NewCtrl takes top 560 and left 300, giving pos (300, 560). Point size 18 becomes
    // pixel size 18, and 0x0080FF becomes RGB (0, 0x80, 0xFF).
    void NewTextMessageShowsItsTextColoursAndSize() {
        const int id = NewCtrl(panel_, kCtrlTextMessage, "", 560, 300);
        QVERIFY(id > 0);
        SetCtrlAttribute(panel_, id, kAttrTextFont, "NIApp");
        SetCtrlAttribute(panel_, id, kAttrTextBgColor, 0x0080FF);
        SetCtrlAttribute(panel_, id, kAttrTextColor, 0xFFFFFF);
        SetCtrlAttribute(panel_, id, kAttrTextPointSize, 18);
        SetCtrlVal(panel_, id, "Tavrik-Scope");
        Settle();
        QLabel* text = nullptr;
        for (QLabel* l : window_->findChildren<QLabel*>()) {
            if (l->property("controlId").toInt() == id) text = l;
        }
        QVERIFY(text != nullptr);
        QCOMPARE(text->text(), QStringLiteral("Tavrik-Scope"));
        QCOMPARE(text->font().pixelSize(), 18);
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(text->palette().color(QPalette::Window), QColor(0, 0x80, 0xFF));
        QVERIFY(text->autoFillBackground());
        QCOMPARE(text->pos(), QPoint(300, 560));
        QVERIFY(text->width() >= text->sizeHint().width());
    }

    // The object must be gone after a single ProcessSystemEvents call.
    void ObjectsHandedToDeleteLaterAreFreedByTheEngineLoop() {
        // Widgets free parts of themselves this way; the engine's loop is not
        // a Qt event loop and must still let them go.
        QPointer<QObject> object = new QObject;
        object->deleteLater();
        ProcessSystemEvents();
        QVERIFY(object.isNull());
    }

    // Save adds ".dat" when no extension is typed. Load needs the file to exist beforehand. An
    // empty name means cancelling, which yields kNoFileSelected and an empty path.
    void FileDialogAnswersWithThePathChosen_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("save adds the extension")
            << int(kDialogSaveButton) << "para" << false << int(kNewFileSelected) << "para.dat";
        QTest::newRow("save keeps a given extension")
            << int(kDialogSaveButton) << "para.dat" << false << int(kNewFileSelected) << "para.dat";
        QTest::newRow("load an existing file") << int(kDialogLoadButton) << "old.dat" << true
                                               << int(kExistingFileSelected) << "old.dat";
        QTest::newRow("cancel") << int(kDialogLoadButton) << "" << false << int(kNoFileSelected)
                                << "";
    }
    // FileSelectPopup blocks until the dialog closes, so a 20 ms timer acts inside it. The title
    // guard makes it act only once. The expected path is the full path inside the temporary
    // directory.
    void FileDialogAnswersWithThePathChosen() {
        QFETCH(int, button);
        QFETCH(QString, typed);
        QFETCH(bool, existing);
        QFETCH(int, result);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (existing) {
            // Opening for writing creates the file empty, so the load row has a real file to pick.
            QFile f(dir.filePath(typed));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Acts in the dialog once it is up, as a person would.
        QTimer poll;
        QString title;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // A question the dialog asks back would hang the test.
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    qWarning("the file dialog asked: %s", qPrintable(box->text()));
                    box->reject();
                    continue;
                }
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (dialog == nullptr || !dialog->isVisible() || !title.isEmpty()) continue;
                title = dialog->windowTitle();
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (typed.isEmpty() || name == nullptr) {
                    dialog->reject();
                } else {
                    name->setText(typed);
                    QTest::keyClick(name, Qt::Key_Return);
                }
            }
        });
        poll.start(20);
        // Starts non-empty so the cancel row shows the popup wrote an empty path.
        char path[kMaxPathLen] = "untouched";
        const QByteArray directory = dir.path().toLocal8Bit();
        // Only the title, the result code and the path are checked; the default name and filter
        // are not.
        const int got = FileSelectPopup(directory.constData(), "TAVRpara.dat", "*.dat",
                                        "Parameter file", button, 0, 1, 1, 1, path);
        QCOMPARE(title, QStringLiteral("Parameter file"));
        QCOMPARE(got, result);
        QCOMPARE(QString::fromLocal8Bit(path),
                 expected.isEmpty() ? QString() : dir.filePath(expected));
    }
};

// Chooses the offscreen platform unless one is set. It then fails with 1 if start-up fails or the
// engine runs without a window. Both callbacks are registered by name before any test loads the
// panel.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (InitCVIRTE(nullptr, argv, 0) == 0 || engine::IsHeadless()) {
        std::fputs("the engine did not open its window\n", stderr);
        return 1;
    }
    RegisterCtrlCallback("Record", Record);
    RegisterPanelCallback("RecordPanel", RecordPanel);
    ViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "view_tests.moc"
