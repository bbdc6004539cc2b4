// User actions, the events they raise and their delivery to the callbacks;
// the quit request; file dialogs.
#include "model_test_support.h"

#include "internal.h"

#include <string>

namespace {

using engine::Value;

// Panel 2 is loaded and shown so that its close box can be used. The check after the actions shows
// that they only queue events until the loop delivers them.
TEST_F(ModelTest, UserActionsRaiseTheirEventsInOrder) {
    const int s2 = LoadPanel(0, TestResourcePath().c_str(), 2);
    DisplayPanel(s2);
    // The three button actions on kBtnGo together raise four events, two left-click and commit
    // pairs, as the expected list shows.
    EXPECT_TRUE(engine::UserClick(main_, kBtnGo));
    EXPECT_TRUE(engine::UserMousePress(main_, kBtnGo));
    EXPECT_TRUE(engine::UserKeyActivate(main_, kBtnGo));
    EXPECT_TRUE(engine::UserClick(main_, kToggle));
    // 70000 does not fit the unsigned 16-bit control and is stored as 70000 − 65536 = 4464, which
    // is checked below.
    EXPECT_TRUE(engine::UserSetValue(main_, kNumWord, 70000.0));
    // A ring takes an item's text, and "Four" selects the item whose stored value is 4.
    EXPECT_TRUE(engine::UserSetValue(main_, kRing, std::string("Four")));
    EXPECT_TRUE(engine::UserClosePanel(s2));
    // The two trailing arguments are the event data, which come back as 7 and 8 in the recorded
    // call.
    engine::PostUserEvent(main_, kNumRange, EVENT_GOT_FOCUS, 7, 8);
    EXPECT_TRUE(engine::UserEventsPending());
    EXPECT_TRUE(Calls().empty()); // nothing runs before the loop delivers

    // A user's value shows at once, before the callbacks run.
    EXPECT_EQ(engine::FindControl(main_, kToggle)->value, Value{1});
    EXPECT_EQ(engine::FindControl(main_, kNumWord)->value, Value{std::uint16_t{4464}});
    EXPECT_EQ(engine::FindControl(main_, kRing)->value, Value{std::uint16_t{4}});

    DeliverAll();
    const std::vector<Call> expected = {
        {main_, kBtnGo, EVENT_LEFT_CLICK, 0, 0, 0},
        {main_, kBtnGo, EVENT_COMMIT, 0, 0, 0},
        {main_, kBtnGo, EVENT_LEFT_CLICK, 0, 0, 0},
        {main_, kBtnGo, EVENT_COMMIT, 0, 0, 0},
        {main_, kToggle, EVENT_VAL_CHANGED, 0, 0, 0},
        {main_, kToggle, EVENT_COMMIT, 0, 0, 0},
        {main_, kNumWord, EVENT_VAL_CHANGED, 0, 0, 0},
        {main_, kNumWord, EVENT_COMMIT, 0, 0, 0},
        {main_, kRing, EVENT_VAL_CHANGED, 0, 0, 0},
        {main_, kRing, EVENT_COMMIT, 0, 0, 0},
        {s2, 0, EVENT_CLOSE, 0, 0, 0},
        {main_, kNumRange, EVENT_GOT_FOCUS, 7, 8, 0},
    };
    EXPECT_EQ(Calls(), expected);
    EXPECT_FALSE(engine::UserEventsPending());
    // The close box does not close the panel by itself.
    EXPECT_TRUE(engine::FindPanel(s2)->visible);
}

// For each two-state kind, one click flips the start value between 0 and 1, and a second click
// restores it. The start value is read rather than assumed.
TEST_F(ModelTest, TwoStateControlsFlipOnEveryClick) {
    for (int id : {kToggle, kCheck, kRadio, kSwitch}) {
        int before = -1;
        ASSERT_EQ(GetCtrlVal(main_, id, &before), 0);
        EXPECT_TRUE(engine::UserClick(main_, id));
        int now = -1;
        GetCtrlVal(main_, id, &now);
        EXPECT_EQ(now, before == 0 ? 1 : 0) << id;
        EXPECT_TRUE(engine::UserClick(main_, id));
        GetCtrlVal(main_, id, &now);
        EXPECT_EQ(now, before) << id;
    }
}

// User input is coerced like a program's: the range clamps 99 to its maximum 10, and text is
// trimmed and parsed. Trailing characters or empty text are refused.
TEST_F(ModelTest, UserValuesAreCoercedLikeTheProgramsAndTypedNumbersParsed) {
    EXPECT_TRUE(engine::UserSetValue(main_, kNumRange, 99.0));
    EXPECT_EQ(engine::FindControl(main_, kNumRange)->value, Value{10.0});
    EXPECT_TRUE(engine::UserSetValue(main_, kNumRange, std::string(" 2.5 ")));
    EXPECT_EQ(engine::FindControl(main_, kNumRange)->value, Value{2.5});
    EXPECT_FALSE(engine::UserSetValue(main_, kNumRange, std::string("2.5x")));
    EXPECT_FALSE(engine::UserSetValue(main_, kNumRange, std::string("")));
    // For the ring, text naming no item and a plain number are both refused. A command button
    // takes no value at all.
    EXPECT_FALSE(engine::UserSetValue(main_, kRing, std::string("Five")));
    EXPECT_FALSE(engine::UserSetValue(main_, kRing, 3.0));
    EXPECT_FALSE(engine::UserSetValue(main_, kBtnGo, 1.0));
    EXPECT_TRUE(engine::UserSetValue(main_, kTextBox, std::string("a\nb")));
    EXPECT_EQ(engine::FindControl(main_, kTextBox)->lines, (std::vector<std::string>{"a", "b"}));
}

// Dimming kBtnGo and hiding kToggle make every user action on them return false and leave the
// value alone. The readout refuses a typed value.
TEST_F(ModelTest, DimmedInvisibleReadOnlyOrHiddenControlsTakeNoAction) {
    SetCtrlAttribute(main_, kBtnGo, kAttrDimmed, 1);
    SetCtrlAttribute(main_, kToggle, kAttrVisible, 0);
    EXPECT_FALSE(engine::UserClick(main_, kBtnGo));
    EXPECT_FALSE(engine::UserMousePress(main_, kBtnGo));
    EXPECT_FALSE(engine::UserKeyActivate(main_, kBtnGo));
    EXPECT_FALSE(engine::UserClick(main_, kToggle));
    EXPECT_FALSE(engine::UserSetValue(main_, kReadout, 5.0));
    EXPECT_EQ(engine::FindControl(main_, kToggle)->value, Value{0});

    // Panel 2 has not been displayed, so neither a click nor its close box is taken, and nothing
    // is queued.
    const int s2 = LoadPanel(0, TestResourcePath().c_str(), 2); // loaded hidden
    EXPECT_FALSE(engine::UserClick(s2, 1));
    EXPECT_FALSE(engine::UserClosePanel(s2));
    EXPECT_FALSE(engine::UserEventsPending());

    // Undimming makes the same button act again, so the refusals above came from the attribute
    // alone.
    SetCtrlAttribute(main_, kBtnGo, kAttrDimmed, 0);
    EXPECT_TRUE(engine::UserClick(main_, kBtnGo));
}

// The later click and value change are delivered while the kBtnNest callback is still running.
// Their calls carry 1 in the last field, where the outer calls carry 0.
TEST_F(ModelTest, CallbackWaitingInProcessSystemEventsGetsLaterEventsNested) {
    EXPECT_TRUE(engine::UserClick(main_, kBtnNest));
    EXPECT_TRUE(engine::UserClick(main_, kBtnGo));
    EXPECT_TRUE(engine::UserSetValue(main_, kNumWord, 5.0));
    DeliverAll();
    const std::vector<Call> expected = {
        {main_, kBtnNest, EVENT_LEFT_CLICK, 0, 0, 0},  {main_, kBtnNest, EVENT_COMMIT, 0, 0, 0},
        {main_, kBtnGo, EVENT_LEFT_CLICK, 0, 0, 1},    {main_, kBtnGo, EVENT_COMMIT, 0, 0, 1},
        {main_, kNumWord, EVENT_VAL_CHANGED, 0, 0, 1}, {main_, kNumWord, EVENT_COMMIT, 0, 0, 1},
    };
    EXPECT_EQ(Calls(), expected);
}

int discardingPanel = 0;
// Discards its own panel on the left click and then still records the event with control -1, so
// the record shows that the callback ran to its end.
int DiscardOwnPanel(int panel, int, int event, void*, int, int) {
    if (event == EVENT_LEFT_CLICK) DiscardPanel(panel);
    Calls().push_back(Call{panel, -1, event, 0, 0, 0});
    return 0;
}

// The click and the close are queued for s2 before it is discarded, and 555 names no control on
// main_, so the dispatch finds nothing to deliver.
TEST_F(ModelTest, EventsForDiscardedPanelsOrControlsAreDropped) {
    const int s2 = LoadPanel(0, TestResourcePath().c_str(), 2);
    DisplayPanel(s2);
    EXPECT_TRUE(engine::UserClick(s2, 1));
    EXPECT_TRUE(engine::UserClosePanel(s2));
    DiscardPanel(s2);
    engine::PostUserEvent(main_, 555, EVENT_COMMIT);
    EXPECT_FALSE(engine::detail::DispatchOneUserEvent());
    EXPECT_TRUE(Calls().empty());

    // A callback that discards its own panel: the commit that follows its
    // click is dropped, and nothing it held is touched afterwards.
    RegisterCtrlCallback("RecordCtrl", DiscardOwnPanel);
    discardingPanel = LoadPanel(0, TestResourcePath().c_str(), 2);
    DisplayPanel(discardingPanel);
    EXPECT_TRUE(engine::UserClick(discardingPanel, 1));
    DeliverAll();
    EXPECT_EQ(Calls(), (std::vector<Call>{{discardingPanel, -1, EVENT_LEFT_CLICK, 0, 0, 0}}));
    EXPECT_EQ(engine::FindPanel(discardingPanel), nullptr);
}

// Requests the quit with code 7 from inside a callback, on the commit that follows the click.
int QuitOnCommit(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) QuitUserInterface(7);
    return 0;
}

// QuitUserInterface only records a request and its code. ClearQuit resets it, so the loop below
// starts with no quit pending.
TEST_F(ModelTest, QuitUserInterfaceEndsTheEventLoopWithItsCode) {
    EXPECT_EQ(QuitUserInterface(3), 0);
    EXPECT_TRUE(engine::detail::QuitRequested());
    EXPECT_EQ(engine::detail::QuitCode(), 3);
    engine::detail::ClearQuit();
    EXPECT_FALSE(engine::detail::QuitRequested());

    RegisterCtrlCallback("RecordCtrl", QuitOnCommit);
    const int s2 = LoadPanel(0, TestResourcePath().c_str(), 2);
    DisplayPanel(s2);
    EXPECT_TRUE(engine::UserClick(s2, 1));
    // RunUserInterface delivers the queued click and commit, returns the code given inside the
    // callback, and leaves no request behind.
    EXPECT_EQ(RunUserInterface(), 7);
    EXPECT_FALSE(engine::detail::QuitRequested());
}

// Scripted answers are used first in, first out, one per call. The six calls leave five records,
// because the call with a null buffer records nothing.
TEST_F(ModelTest, FileDialogsTakeScriptedAnswersInOrderAndAreRecorded) {
    char path[kMaxPathLen] = "stale";
    // No answer scripted and no window: cancelled, and no stale path remains.
    EXPECT_EQ(
        FileSelectPopup("/d", "TAVRpara.dat", "*.dat", "Load", kDialogLoadButton, 0, 1, 1, 1, path),
        kNoFileSelected);
    EXPECT_STREQ(path, "");

    engine::ScriptFileDialog({kNewFileSelected, "/tmp/new.dat"});
    engine::ScriptFileDialog({kNoFileSelected, ""});
    // kMaxPathLen characters need one more byte for the terminator, so this answer cannot fit. The
    // next answer, one character shorter, fits exactly.
    engine::ScriptFileDialog({kExistingFileSelected, std::string(kMaxPathLen, 'a')});
    engine::ScriptFileDialog({kExistingFileSelected, std::string(kMaxPathLen - 1, 'b')});
    EXPECT_EQ(FileSelectPopup("/d", "TAVRpara.dat", "*.dat", "Save", 0, 0, 1, 1, 1, path),
              kNewFileSelected);
    EXPECT_STREQ(path, "/tmp/new.dat");
    EXPECT_EQ(FileSelectPopup("/d", "", "", "", 0, 0, 0, 1, 0, path), kNoFileSelected);
    EXPECT_STREQ(path, "");
    // A path that does not fit the caller's buffer is an error, not cut short.
    EXPECT_LT(FileSelectPopup("/d", "", "", "", 0, 0, 0, 1, 0, path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(FileSelectPopup("/d", "", "", "", 0, 0, 0, 1, 0, path), kExistingFileSelected);
    EXPECT_EQ(std::string(path), std::string(kMaxPathLen - 1, 'b'));
    EXPECT_LT(FileSelectPopup("/d", "", "", "", 0, 0, 0, 1, 0, nullptr), 0);

    const auto& calls = engine::FileDialogCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].directory, "/d");
    EXPECT_EQ(calls[0].fileSpec, "TAVRpara.dat");
    EXPECT_EQ(calls[0].filter, "*.dat");
    EXPECT_EQ(calls[0].title, "Load");
    EXPECT_EQ(calls[0].buttonLabel, kDialogLoadButton);
    EXPECT_EQ(calls[0].restrictExtension, 1);
    EXPECT_EQ(calls[0].allowMakeDirectory, 1);
    EXPECT_EQ(calls[1].title, "Save");
}

} // namespace
