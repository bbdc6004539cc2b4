// Control values and attributes as the program sets and reads them.
#include "model_test_support.h"

#include "internal.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using engine::Value;

// Reads the stored Value straight from the engine's control record, bypassing GetCtrlVal and its
// conversions, so a test sees the type the control keeps.
const Value& ValueOf(int panel, int control) { return engine::FindControl(panel, control)->value; }

// Each case goes through a lambda so that SetCtrlVal is called with the argument type under test:
// int, double, unsigned, float or unsigned short.
TEST_F(ModelTest, ValuesAreKeptInTheControlsTypeAndCoercedIntoItsRange) {
    // Worked values: 70000 - 65536 = 4464; -1 wraps to 65535; -3.9 goes to -3 and then wraps to
    // 65533; 65537u keeps 1; 1e300 does not wrap but stops at 65535; -250.5 stops at -100; 1e300
    // into a float becomes FLT_MAX.
    const struct {
        const char* what;
        int control;
        std::function<int(int, int)> set;
        Value expected;
    } cases[] = {
        // Unsigned 16-bit: integers keep their low 16 bits, doubles go toward zero first.
        {"u16 70000", kNumWord, [](int p, int c) { return SetCtrlVal(p, c, 70000); },
         Value{std::uint16_t{4464}}},
        {"u16 -1", kNumWord, [](int p, int c) { return SetCtrlVal(p, c, -1); },
         Value{std::uint16_t{65535}}},
        {"u16 3.9", kNumWord, [](int p, int c) { return SetCtrlVal(p, c, 3.9); },
         Value{std::uint16_t{3}}},
        {"u16 -3.9", kNumWord, [](int p, int c) { return SetCtrlVal(p, c, -3.9); },
         Value{std::uint16_t{65533}}},
        {"u16 from unsigned", kNumWord, [](int p, int c) { return SetCtrlVal(p, c, 65537u); },
         Value{std::uint16_t{1}}},
        {"u16 1e300", kNumWord, [](int p, int c) { return SetCtrlVal(p, c, 1e300); },
         Value{std::uint16_t{65535}}},
        // Int in -100 .. 100: coerced to the nearer bound.
        {"int 250", kNumInt, [](int p, int c) { return SetCtrlVal(p, c, 250); }, Value{100}},
        {"int -250.5", kNumInt, [](int p, int c) { return SetCtrlVal(p, c, -250.5); }, Value{-100}},
        {"int 3.9", kNumInt, [](int p, int c) { return SetCtrlVal(p, c, 3.9); }, Value{3}},
        {"int from u16", kNumInt,
         [](int p, int c) { return SetCtrlVal(p, c, static_cast<unsigned short>(42)); }, Value{42}},
        // Float and double.
        {"float 0.1", kNumFloat, [](int p, int c) { return SetCtrlVal(p, c, 0.1); }, Value{0.1f}},
        {"float 1e300", kNumFloat, [](int p, int c) { return SetCtrlVal(p, c, 1e300); },
         Value{FLT_MAX}},
        {"double 12.5 above 10", kNumRange, [](int p, int c) { return SetCtrlVal(p, c, 12.5); },
         Value{10.0}},
        {"double -1 below 0", kNumRange, [](int p, int c) { return SetCtrlVal(p, c, -1); },
         Value{0.0}},
        {"double 7.25f", kNumRange, [](int p, int c) { return SetCtrlVal(p, c, 7.25f); },
         Value{7.25}},
        // Two-state controls take any non-zero value as on.
        {"check box 5", kCheck, [](int p, int c) { return SetCtrlVal(p, c, 5); }, Value{1}},
        {"switch -3", kSwitch, [](int p, int c) { return SetCtrlVal(p, c, -3); },
         Value{std::uint16_t{1}}},
        {"toggle 0", kToggle, [](int p, int c) { return SetCtrlVal(p, c, 0); }, Value{0}},
        // A ring takes its item values.
        {"ring 4", kRing, [](int p, int c) { return SetCtrlVal(p, c, 4); },
         Value{std::uint16_t{4}}},
    };
    // Each expected Value is written in the type the control stores: uint16_t for the word, ring
    // and switch, int for the check box and toggle.
    for (const auto& c : cases) {
        EXPECT_EQ(c.set(main_, c.control), 0) << c.what;
        EXPECT_EQ(ValueOf(main_, c.control), c.expected) << c.what;
    }
}

TEST_F(ModelTest, ValuesTheControlCannotTakeFailAndChangeNothing) {
    const struct {
        const char* what;
        int control;
        std::function<int(int, int)> set;
    } cases[] = {
        {"number into text", kTextMsg, [](int p, int c) { return SetCtrlVal(p, c, 5); }},
        {"text into number", kNumWord, [](int p, int c) { return SetCtrlVal(p, c, "5"); }},
        {"null text", kTextMsg,
         [](int p, int c) { return SetCtrlVal(p, c, static_cast<const char*>(nullptr)); }},
        {"number into a button", kBtnGo, [](int p, int c) { return SetCtrlVal(p, c, 1); }},
        {"NaN", kNumRange, [](int p, int c) { return SetCtrlVal(p, c, std::nan("")); }},
        {"ring value not listed", kRing, [](int p, int c) { return SetCtrlVal(p, c, 3); }},
    };
    // Every case must be refused with kUiBadType. The ring takes only its listed item values 1, 2
    // and 4, so 3 fails, and NaN is refused rather than coerced into 0 .. 10.
    for (const auto& c : cases) {
        // Taken before the call so that any change made by a failing call would show.
        const Value before = ValueOf(main_, c.control);
        EXPECT_EQ(c.set(main_, c.control), kUiBadType) << c.what;
        EXPECT_EQ(ValueOf(main_, c.control), before) << c.what;
    }
}

TEST_F(ModelTest, ValuesAreReadBackConvertedToTheAskedType) {
    ASSERT_EQ(SetCtrlVal(main_, kNumRange, 7.75), 0);
    int i = 0;
    unsigned short w = 0;
    float f = 0;
    double d = 0;
    // Reading converts the stored type into the type of the pointer passed: 7.75 reads as 7 into
    // an int and into an unsigned short, and stays 7.75 as a float.
    EXPECT_EQ(GetCtrlVal(main_, kNumRange, &i), 0);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(GetCtrlVal(main_, kNumRange, &w), 0);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(GetCtrlVal(main_, kNumRange, &f), 0);
    EXPECT_EQ(f, 7.75f);
    ASSERT_EQ(SetCtrlVal(main_, kNumWord, 65535), 0);
    EXPECT_EQ(GetCtrlVal(main_, kNumWord, &i), 0);
    EXPECT_EQ(i, 65535); // zero-extended
    EXPECT_EQ(GetCtrlVal(main_, kNumWord, &d), 0);
    EXPECT_EQ(d, 65535.0);

    // Four bytes receive the first three characters of "hello" and the terminator.
    char text[4];
    EXPECT_EQ(GetCtrlVal(main_, kTextMsg, text), 0);
    EXPECT_STREQ(text, "hel"); // bounded and terminated
    // A text buffer for a number, an int for text, a null pointer and the extra argument 0 on a
    // text read are each refused with kUiBadType.
    EXPECT_EQ(GetCtrlVal(main_, kNumWord, text), kUiBadType);
    EXPECT_EQ(GetCtrlVal(main_, kTextMsg, &i), kUiBadType);
    EXPECT_EQ(GetCtrlVal(main_, kNumWord, static_cast<int*>(nullptr)), kUiBadType);
    EXPECT_EQ(GetCtrlVal(main_, kTextMsg, text, 0), kUiBadType);
}

TEST_F(ModelTest, ChangingTheRangeCoercesTheValueAgain) {
    // The tolerance input turned into an offset input: upper limit first,
    // then the lower one; the value 512 is raised into 950 .. 1000.
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, kAttrMaxValue, 1000), 0);
    EXPECT_EQ(ValueOf(main_, kNumWord), Value{std::uint16_t{512}});
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, kAttrMinValue, 950), 0);
    EXPECT_EQ(ValueOf(main_, kNumWord), Value{std::uint16_t{950}});
    // The new bounds govern later writes as well: 2000 is cut to the maximum of 1000.
    EXPECT_EQ(SetCtrlVal(main_, kNumWord, 2000), 0);
    EXPECT_EQ(ValueOf(main_, kNumWord), Value{std::uint16_t{1000}});
    int bound = 0;
    // Bounds read back in the type asked for, here an int.
    EXPECT_EQ(GetCtrlAttribute(main_, kNumWord, kAttrMinValue, &bound), 0);
    EXPECT_EQ(bound, 950);

    // Lowering kNumRange's maximum to 3.5 pulls its value down to 3.5.
    EXPECT_EQ(SetCtrlAttribute(main_, kNumRange, kAttrMaxValue, 3.5), 0);
    EXPECT_EQ(ValueOf(main_, kNumRange), Value{3.5});
    // A bound that crosses the other, or lies outside the type, is refused.
    EXPECT_EQ(SetCtrlAttribute(main_, kNumRange, kAttrMinValue, 4.0), kUiBadType);
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, kAttrMaxValue, 70000), kUiBadType);
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, kAttrMinValue, -1), kUiBadType);
    EXPECT_EQ(SetCtrlAttribute(main_, kTextMsg, kAttrMaxValue, 5), kUiBadAttribute);
    double max = 0;
    EXPECT_EQ(GetCtrlAttribute(main_, kNumRange, kAttrMaxValue, &max), 0);
    EXPECT_EQ(max, 3.5);
}

TEST_F(ModelTest, SettingValuesRaisesNoEvent) {
    SetCtrlVal(main_, kNumWord, 7);
    SetCtrlVal(main_, kToggle, 1);
    SetCtrlVal(main_, kRing, 1);
    SetCtrlVal(main_, kTextMsg, "x");
    SetCtrlAttribute(main_, kNumRange, kAttrMaxValue, 1.0); // coerces the value
    // No value or attribute change queues a user event or calls a callback: nothing is pending,
    // nothing can be dispatched and the recorder stays empty.
    EXPECT_FALSE(engine::UserEventsPending());
    EXPECT_FALSE(engine::detail::DispatchOneUserEvent());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ModelTest, AttributesAreKeptAndReadBack) {
    const struct {
        int control, attribute, value;
    } numbers[] = {
        {kBtnGo, kAttrDimmed, 1},           {kBtnGo, kAttrVisible, 0},
        {kPicture, kAttrLeft, -20},         {kPicture, kAttrTop, 300},
        {kDeco, kAttrColor, 0xFF0000},      {kTextMsg, kAttrTextColor, 0x008000},
        {kTextMsg, kAttrTextPointSize, 14}, {kTextMsg, kAttrTextBgColor, 0xA0A0A0},
        {kChart, kAttrChartScrollMode, 1},  {kChart, kAttrPointsPerScreen, 101},
        {kChart, kAttrNumTraces, 5},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(SetCtrlAttribute(main_, n.control, n.attribute, n.value), 0) << n.attribute;
        // Preset to -12345 so that a read reporting success without writing is caught.
        int back = -12345;
        EXPECT_EQ(GetCtrlAttribute(main_, n.control, n.attribute, &back), 0) << n.attribute;
        EXPECT_EQ(back, n.value) << n.attribute;
    }
    // The same pointer is read again after the font is set below, so the test relies on the
    // control staying at this address.
    const engine::Control* text = engine::FindControl(main_, kTextMsg);
    EXPECT_EQ(text->textColor, 0x008000);
    EXPECT_EQ(text->pointSize, 14);

    // kAttrLabelText is stored in the control's label field.
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, kAttrLabelText, "OFFSET-VALUE"), 0);
    EXPECT_EQ(engine::FindControl(main_, kNumWord)->label, "OFFSET-VALUE");
    EXPECT_EQ(SetCtrlAttribute(main_, kTextMsg, kAttrTextFont, "NIApp"), 0);
    EXPECT_EQ(text->font, "NIApp");
    EXPECT_EQ(SetCtrlAttribute(main_, kSwitch, kAttrOnText, "Window"), 0);
    EXPECT_EQ(SetCtrlAttribute(main_, kSwitch, kAttrOffText, "Edge"), 0);
    EXPECT_EQ(engine::FindControl(main_, kSwitch)->onText, "Window");
    EXPECT_EQ(engine::FindControl(main_, kSwitch)->offText, "Edge");
    double dimmed = 0;
    // Numeric attributes also accept a double and read back into one.
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, kAttrDimmed, 1.0), 0);
    EXPECT_EQ(GetCtrlAttribute(main_, kNumWord, kAttrDimmed, &dimmed), 0);
    EXPECT_EQ(dimmed, 1.0);

    // Attributes a control does not have, and values out of range.
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, kAttrOnText, "x"), kUiBadAttribute);
    // kUiBadAttribute covers an attribute the control lacks, an unknown attribute number and a
    // value of the wrong kind; kUiBadType covers numbers out of range, such as 0x1000000 (one past
    // 0xFFFFFF), zero traces or NaN.
    EXPECT_EQ(SetCtrlAttribute(main_, kGraph, kAttrNumTraces, 2), kUiBadAttribute);
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, 9999, 1), kUiBadAttribute);
    EXPECT_EQ(SetCtrlAttribute(main_, kNumWord, kAttrDimmed, "1"), kUiBadAttribute);
    EXPECT_EQ(SetCtrlAttribute(main_, kChart, kAttrTraceColor, 0), kUiBadAttribute);
    EXPECT_EQ(SetCtrlAttribute(main_, kDeco, kAttrColor, 0x1000000), kUiBadType);
    EXPECT_EQ(SetCtrlAttribute(main_, kChart, kAttrNumTraces, 0), kUiBadType);
    EXPECT_EQ(SetCtrlAttribute(main_, kDeco, kAttrColor, std::nan("")), kUiBadType);
    int out = 0;
    // Reading a text attribute into an int is an attribute error, not a type error.
    EXPECT_EQ(GetCtrlAttribute(main_, kNumWord, kAttrLabelText, &out), kUiBadAttribute);
}

TEST_F(ModelTest, CallsOnUnknownPanelsOrControlsFail) {
    // Loading panel 2 and then discarding it gives a handle that was real but is gone; -1 and 0
    // are tried as well.
    const int gone = LoadPanel(0, TestResourcePath().c_str(), 2);
    DiscardPanel(gone);
    int i = 0;
    char text[8];
    const double xs[1] = {0};
    for (int panel : {gone, -1, 0}) {
        EXPECT_EQ(SetCtrlVal(panel, kNumWord, 1), kUiNoSuchPanel);
        EXPECT_EQ(GetCtrlVal(panel, kNumWord, &i), kUiNoSuchPanel);
        EXPECT_EQ(GetCtrlVal(panel, kTextMsg, text), kUiNoSuchPanel);
        EXPECT_EQ(SetCtrlAttribute(panel, kBtnGo, kAttrDimmed, 1), kUiNoSuchPanel);
        EXPECT_EQ(NewCtrl(panel, kCtrlTextMessage, "", 0, 0), kUiNoSuchPanel);
        EXPECT_EQ(PlotXY(panel, kGraph, xs, xs, 1, 0, 0, 0, 1, 0), kUiNoSuchPanel);
        EXPECT_EQ(PlotStripChart(panel, kChart, xs, 1, 0, 0), kUiNoSuchPanel);
        // The simulated user actions report false rather than an error code.
        EXPECT_FALSE(engine::UserClick(panel, kBtnGo));
        EXPECT_FALSE(engine::UserClosePanel(panel));
    }
    // On a live panel, an unknown control id gives kUiNoSuchCtrl from each call that names a
    // control.
    EXPECT_EQ(SetCtrlVal(main_, 999, 1), kUiNoSuchCtrl);
    EXPECT_EQ(GetCtrlAttribute(main_, 999, kAttrDimmed, &i), kUiNoSuchCtrl);
    EXPECT_EQ(ReplaceTextBoxLine(main_, 999, 0, "x"), kUiNoSuchCtrl);
    EXPECT_EQ(DisplayImageFile(main_, 999, "x.bmp"), kUiNoSuchCtrl);
    EXPECT_EQ(SetGraphCursor(main_, 999, 1, 0, 0), kUiNoSuchCtrl);
    EXPECT_FALSE(engine::UserClick(main_, 999));
}

TEST_F(ModelTest, NewTextMessagesGetAnIdAboveAllOthers) {
    const int id = NewCtrl(main_, kCtrlTextMessage, "", 40, 10);
    // The highest id on panel 1 is kBtnNest, 21, so the new control gets 22 and the next one 23.
    EXPECT_EQ(id, kBtnNest + 1);
    const engine::Control* c = engine::FindControl(main_, id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, engine::CtrlKind::TextMessage);
    EXPECT_EQ(c->top, 40);
    EXPECT_EQ(c->left, 10);
    EXPECT_EQ(SetCtrlVal(main_, id, "Tel. 0800"), 0);
    EXPECT_EQ(c->value, Value{std::string("Tel. 0800")});
    // A null label succeeds like an empty one and takes the next id.
    EXPECT_EQ(NewCtrl(main_, kCtrlTextMessage, nullptr, 0, 0), id + 1);
    // Any other control kind number, here 42, is refused.
    EXPECT_EQ(NewCtrl(main_, 42, "", 0, 0), kUiBadType);
}

TEST_F(ModelTest, TextBoxLinesAreReplacedOneByOneOrAllAtOnce) {
    EXPECT_EQ(ReplaceTextBoxLine(main_, kTextBox, 3, "fourth"), 0);
    const engine::Control* box = engine::FindControl(main_, kTextBox);
    EXPECT_EQ(box->lines, (std::vector<std::string>{"first", "second", "", "fourth"}));
    char text[64];
    // GetCtrlVal joins the lines with newlines; the result is 20 characters, which fits in 64
    // bytes.
    GetCtrlVal(main_, kTextBox, text);
    EXPECT_STREQ(text, "first\nsecond\n\nfourth");
    // Setting the value splits it on newlines and replaces every line.
    EXPECT_EQ(SetCtrlVal(main_, kTextBox, "one\ntwo"), 0);
    EXPECT_EQ(box->lines, (std::vector<std::string>{"one", "two"}));
    // A negative line, one far past the end and a control that is not a text box are all refused.
    EXPECT_EQ(ReplaceTextBoxLine(main_, kTextBox, -1, "x"), kUiBadType);
    EXPECT_EQ(ReplaceTextBoxLine(main_, kTextBox, 1 << 30, "x"), kUiBadType);
    EXPECT_EQ(ReplaceTextBoxLine(main_, kTextMsg, 0, "x"), kUiBadType);
}

TEST_F(ModelTest, RingItemsAreReplacedAndTheShownItemFollows) {
    // The ring shows "Two" (2); replacing that item shows the new value.
    EXPECT_EQ(ReplaceListItem(main_, kRing, 1, "Three", 3), 0);
    EXPECT_EQ(ValueOf(main_, kRing), Value{std::uint16_t{3}});
    // Index 3 equals the count of three items, so the item is appended and the shown value 3
    // stays; index 5 lies past the end and is refused.
    EXPECT_EQ(ReplaceListItem(main_, kRing, 3, "Eight", 8), 0); // appended
    EXPECT_EQ(engine::FindControl(main_, kRing)->items.back().label, "Eight");
    EXPECT_EQ(ValueOf(main_, kRing), Value{std::uint16_t{3}});
    EXPECT_EQ(ReplaceListItem(main_, kRing, 5, "Far", 9), kUiBadType);
    EXPECT_EQ(ReplaceListItem(main_, kRing, 0, "Half", 0.5), kUiBadType); // not a u16
    EXPECT_EQ(ReplaceListItem(main_, kNumWord, 0, "X", 1), kUiBadType);
}

TEST_F(ModelTest, PicturesShowOnlyReadableImageFiles) {
    TempDir dir;
    // The first two files begin as PNG and BMP files do; the third is plain text, which is refused
    // as bad content below.
    const std::string png = dir.Write("logo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    const std::string bmp = dir.Write("logo.bmp", "BM....");
    const std::string text = dir.Write("logo.txt", "not an image");
    const engine::Control* pict = engine::FindControl(main_, kPicture);

    EXPECT_EQ(DisplayImageFile(main_, kPicture, png.c_str()), 0);
    EXPECT_EQ(pict->imageFile, png);
    // A missing file fails with kFileNotFound and clears the shown image, as bad content does
    // below.
    EXPECT_EQ(DisplayImageFile(main_, kPicture, (dir.path() + "/none.bmp").c_str()), kFileNotFound);
    EXPECT_EQ(pict->imageFile, "");
    EXPECT_EQ(DisplayImageFile(main_, kPicture, bmp.c_str()), 0);
    EXPECT_EQ(DisplayImageFile(main_, kPicture, text.c_str()), kFileBadContent);
    EXPECT_EQ(pict->imageFile, "");
    // A directory gives kFileAccessDenied, and a null name gives some negative code.
    EXPECT_EQ(DisplayImageFile(main_, kPicture, dir.path().c_str()), kFileAccessDenied);
    EXPECT_LT(DisplayImageFile(main_, kPicture, nullptr), 0);
    // Only picture controls can show an image.
    EXPECT_EQ(DisplayImageFile(main_, kNumWord, bmp.c_str()), kUiBadType);

    // A plain file name is looked for in the project directory.
    setenv("TAVRIK_PROJECT_DIR", dir.path().c_str(), 1);
    // The name has no directory part, so it resolves inside TAVRIK_PROJECT_DIR and imageFile holds
    // the full path.
    EXPECT_EQ(DisplayImageFile(main_, kPicture, "logo.bmp"), 0);
    EXPECT_EQ(pict->imageFile, bmp);
    // Unset again so that later tests do not inherit the project directory.
    unsetenv("TAVRIK_PROJECT_DIR");
}

TEST_F(ModelTest, EveryChangeBumpsTheRevisions) {
    const engine::Panel* p = engine::FindPanel(main_);
    const engine::Control* c = engine::FindControl(main_, kNumWord);
    // Three counters are compared: the model-wide ModelRevision, the panel's and the control's.
    // One value change must raise all three.
    const auto model = engine::ModelRevision();
    const auto panel = p->revision;
    const auto control = c->revision;
    SetCtrlVal(main_, kNumWord, 1);
    EXPECT_GT(engine::ModelRevision(), model);
    EXPECT_GT(p->revision, panel);
    EXPECT_GT(c->revision, control);
    // An attribute change on kNumWord must leave the revision of the sibling kNumInt unchanged.
    const auto other = engine::FindControl(main_, kNumInt)->revision;
    SetCtrlAttribute(main_, kNumWord, kAttrDimmed, 1);
    EXPECT_EQ(engine::FindControl(main_, kNumInt)->revision, other);
    const auto before = engine::ModelRevision();
    // Hiding a panel counts as a model change too.
    HidePanel(main_);
    EXPECT_GT(engine::ModelRevision(), before);
}

} // namespace
