// The print panel: its controls in both variants, the copies box and buttons, the orientation options, the reset
// and the refusals that print nothing.
#include "browser_window.h"
#include "entry_window.h"
#include "fonts.h"
#include "kept_drawing.h"
#include "print_panel.h"
#include "test_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The panels of the two windows that own one.
enum class Variant { Entry, Browser };
// Lets the enum be a test table column and be fetched by QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Variant)

namespace {

// A list with content, for the cases where the lines are not what is being tested; an empty list
// is refused.
const QStringList SomeLines = {QStringLiteral("日期  金額  "), QStringLiteral("5日   120   ")};

// A list window stand-in: the panel on a host of the list window's size, printing whatever `lines` holds.
struct Host {
    // Both callbacks capture this and read the members when they are called, so a test can change
    // lines or havePrinter after construction and still affect the next print. For the same reason
    // a Host must stay where it was built.
    explicit Host(Variant variant) {
        window.resize(800, 675);
        panel = new PrintPanel(
            test.ctx(), variant == Variant::Entry ? A_1::printPlaces() : A_2::printPlaces(), [this] { return lines; },
            &window);
        // Counts each request before deciding whether a printer exists, so a failed request is
        // counted too. The printer it returns writes a PDF into the temporary folder, so no real
        // printer is needed and the file itself is the evidence of a run.
        test->defaultPrinter = [this]() -> std::unique_ptr<QPrinter> {
            ++printersAsked;
            if (!havePrinter)
                return nullptr;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath());
            return printer;
        };
        // The host window is shown at once, so that the visibility of the panel and its children
        // afterwards depends on the panel alone. A child of a hidden window would never report
        // itself visible.
        window.show();
    }
    // Runs when the test function returns, which is before cleanup() looks for windows that are
    // still open.
    ~Host() { window.close(); }

    // Searches all descendants by object name and type. A missing control aborts the whole run
    // through qFatal instead of returning null, which is why callers use the result without
    // checking it.
    template <typename T> T* get(const QString& name) const {
        T* child = window.findChild<T*>(name);
        if (!child)
            qFatal("no control %s", qPrintable(name));
        return child;
    }
    QLineEdit* copies() const { return get<QLineEdit>(QStringLiteral("列印份數")); }
    QString pdfPath() const { return dir.path() + QStringLiteral("/out.pdf"); }
    // Sends a real mouse click to the middle of the control, so the panel has to be open and the
    // control showing first. The tests call open() before they click.
    void click(const QString& name) const { QTest::mouseClick(get<QWidget>(name), Qt::LeftButton); }

    // The order of the members matters: they are destroyed from last to first, so the window, and
    // with it the panel it owns as parent, goes before the context the panel was given.
    TestContext test;
    QWidget window;
    PrintPanel* panel = nullptr;
    QStringList lines = SomeLines;
    bool havePrinter = true;
    int printersAsked = 0;
    // Removed together with its contents when the Host goes, so each Host starts without a PDF
    // from an earlier case.
    QTemporaryDir dir;
};

} // namespace

class PrintPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests, so the substitutions are in place before the first panel is
    // built and its font is checked.
    void initTestCase() { RegisterFontSubstitutions(); }
    // Qt Test calls this after every test function and after each row of its table, so a window
    // left open is reported at the case that left it.
    void cleanup() { QVERIFY(OpenWindows().isEmpty()); }

    void controlsOfEachVariant_data();
    void controlsOfEachVariant();
    void copiesButtons_data();
    void copiesButtons();
    void copiesBoxTakesOnlyDigits_data();
    void copiesBoxTakesOnlyDigits();
    void orientationShowsItsPreviewAndCancelResets_data();
    void orientationShowsItsPreviewAndCancelResets();
    void refusalsPrintNothingAndKeepThePanel_data();
    void refusalsPrintNothingAndKeepThePanel();
    void printRunResetsThePanel();
    void browserOutlinesStayOnThePanel();
};

// Rectangles are x, y, width and height relative to the parent widget. The variants place the
// cancel button differently: for the entry window it stands to the right of the print button,
// which ends at 360 + 73 = 433 with cancel starting at 440; for the browser both start at x 392
// and cancel lies below, at y 152.
void PrintPanelTest::controlsOfEachVariant_data() {
    QTest::addColumn<Variant>("variant");
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<QRect>("title");
    QTest::addColumn<QString>("frame7");
    QTest::addColumn<QRect>("textSize");
    QTest::addColumn<QRect>("print");
    QTest::addColumn<QString>("cancelText");
    QTest::addColumn<QRect>("cancel");
    QTest::addColumn<bool>("border");
    QTest::newRow("entry") << Variant::Entry << QRect(236, 48, 513, 233) << QRect(48, 24, 273, 18)
                           << QStringLiteral("文件字型大小") << QRect(16, 20, 49, 21) << QRect(360, 16, 73, 65)
                           << QStringLiteral("取消") << QRect(440, 16, 57, 65) << true;
    QTest::newRow("browser") << Variant::Browser << QRect(240, 192, 489, 264) << QRect(48, 24, 289, 18)
                             << QStringLiteral("列印字型大小") << QRect(24, 20, 49, 21) << QRect(392, 16, 73, 65)
                             << QStringLiteral("取消列印") << QRect(392, 152, 73, 65) << false;
}

void PrintPanelTest::controlsOfEachVariant() {
    QFETCH(Variant, variant);
    QFETCH(QRect, panel);
    QFETCH(QRect, title);
    QFETCH(QString, frame7);
    QFETCH(QRect, textSize);
    QFETCH(QRect, print);
    QFETCH(QString, cancelText);
    QFETCH(QRect, cancel);
    QFETCH(bool, border);
    Host host(variant);
    PrintPanel* printPanel = host.panel;
    QCOMPARE(printPanel->objectName(), QStringLiteral("列印視窗"));
    // Construction alone must not show the panel, although its window is already visible; that is
    // left to open().
    QVERIFY(!printPanel->isVisible());
    QCOMPARE(printPanel->geometry(), panel);
    // Compares two booleans, so the browser variant is also checked for not having a box frame.
    QCOMPARE(printPanel->frameShape() == QFrame::Box, border);
    QCOMPARE(printPanel->font().family(), PMingLiU);
    QCOMPARE(printPanel->font().pointSizeF(), 9.75);

    QCOMPARE(host.get<QLineEdit>(QStringLiteral("標題"))->geometry(), title);
    QCOMPARE(host.get<QGroupBox>(QStringLiteral("Frame7"))->title(), frame7);
    QCOMPARE(host.get<QGroupBox>(QStringLiteral("Frame8"))->title(), QStringLiteral("文件標題"));
    QCOMPARE(host.get<QGroupBox>(QStringLiteral("Frame6"))->title(), QStringLiteral("列印份數"));
    QCOMPARE(host.get<QGroupBox>(QStringLiteral("Frame2"))->title(), QStringLiteral("列印方向"));
    QCOMPARE(host.get<QLabel>(QStringLiteral("Label1(1)"))->text(), QStringLiteral("標題 :"));
    QCOMPARE(host.get<QLabel>(QStringLiteral("Label1(2)"))->text(), QStringLiteral("標題字型大小"));
    QCOMPARE(host.get<QWidget>(QStringLiteral("文字大小"))->geometry(), textSize);
    QCOMPARE(host.get<QWidget>(QStringLiteral("確定列印"))->geometry(), print);
    auto* cancelButton = host.get<QAbstractButton>(QStringLiteral("離開列印"));
    QCOMPARE(cancelButton->text(), cancelText);
    QCOMPARE(cancelButton->geometry(), cancel);

    // Both size boxes share the same ten choices, of which the first and last are checked. They
    // are editable, so a size can also be typed, and the refusal cases rely on that to enter text
    // that is no number.
    for (const QString& name : {QStringLiteral("標題大小"), QStringLiteral("文字大小")}) {
        auto* box = host.get<QComboBox>(name);
        QVERIFY(box->isEditable());
        QCOMPARE(box->count(), 10);
        QCOMPARE(box->itemText(0), QStringLiteral("8"));
        QCOMPARE(box->itemText(9), QStringLiteral("22"));
        QCOMPARE(box->toolTip(), QStringLiteral("大小"));
    }
    // These starting values, like the single copy below, are the ones the panel must return to
    // after a cancel or a finished print.
    QCOMPARE(host.get<QComboBox>(QStringLiteral("標題大小"))->currentText(), QStringLiteral("12"));
    QCOMPARE(host.get<QComboBox>(QStringLiteral("文字大小"))->currentText(), QStringLiteral("10"));
    QCOMPARE(host.copies()->text(), QStringLiteral("1"));
    QCOMPARE(host.copies()->font().pointSizeF(), 12.0);
    auto* portrait = host.get<QAbstractButton>(QStringLiteral("列印方向(0)"));
    auto* landscape = host.get<QAbstractButton>(QStringLiteral("列印方向(1)"));
    QCOMPARE(portrait->text(), QStringLiteral("直向"));
    QCOMPARE(landscape->text(), QStringLiteral("橫向"));
    QVERIFY(portrait->isChecked() && !landscape->isChecked());
    // Every picture of the panel loaded.
    for (const QString& name : {QStringLiteral("Image1"), QStringLiteral("顯示圖(0)"), QStringLiteral("顯示圖(1)")})
        QVERIFY2(!host.get<QLabel>(name)->pixmap().isNull(), qPrintable(name));

    // The previews can be judged only after this call, because a child of the closed panel is
    // invisible whichever orientation is chosen.
    printPanel->open();
    QVERIFY(printPanel->isVisible());
    QVERIFY(host.get<QLabel>(QStringLiteral("顯示圖(0)"))->isVisible());
    QVERIFY(!host.get<QLabel>(QStringLiteral("顯示圖(1)"))->isVisible());
}

// The down button leaves 1, 0 and an empty box exactly as they are, so it never goes below 1 on
// its own. The up button counts an empty box as 0 and gives 1.
void PrintPanelTest::copiesButtons_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("after");
    QTest::newRow("down on 1") << "1"
                               << "按鈕下"
                               << "1";
    QTest::newRow("down on empty") << ""
                                   << "按鈕下"
                                   << "";
    QTest::newRow("down on 0") << "0"
                               << "按鈕下"
                               << "0";
    QTest::newRow("down on 2") << "2"
                               << "按鈕下"
                               << "1";
    // Leading zeros do not make the number octal: 010 is ten, so one less is 9. The new text is
    // written without the zeros, as in 007 becoming 8.
    QTest::newRow("down on 010") << "010"
                                 << "按鈕下"
                                 << "9";
    QTest::newRow("up on empty") << ""
                                 << "按鈕上"
                                 << "1";
    QTest::newRow("up on 007") << "007"
                               << "按鈕上"
                               << "8";
    // Stepping from two digits to three shows that the up button does not stop at 99.
    QTest::newRow("up on 99") << "99"
                              << "按鈕上"
                              << "100";
}

void PrintPanelTest::copiesButtons() {
    QFETCH(QString, before);
    QFETCH(QString, button);
    QFETCH(QString, after);
    Host host(Variant::Browser);
    host.panel->open();
    // Sets the starting text directly instead of typing it, so the case tests the button and not
    // the typing filter.
    host.copies()->setText(before);
    host.click(button);
    QCOMPARE(host.copies()->text(), after);
}

// The box starts with 1 and the cursor goes behind it, so accepted characters are appended: 23
// gives 123. Where everything is refused the 1 remains.
void PrintPanelTest::copiesBoxTakesOnlyDigits_data() {
    QTest::addColumn<QString>("typed");  // typed key by key (Chinese as a composed commit)
    QTest::addColumn<QString>("pasted"); // then pasted
    QTest::addColumn<QString>("after");
    QTest::newRow("digits") << "23"
                            << ""
                            << "123";
    QTest::newRow("letters and minus") << "a-Z-"
                                       << ""
                                       << "1";
    // Typed characters are judged one at a time: the point and the plus are dropped, the 5 stays,
    // and the box reads 15.
    QTest::newRow("decimal point and plus") << ".5+"
                                            << ""
                                            << "15";
    QTest::newRow("composed Chinese") << "三"
                                      << ""
                                      << "1";
    // This character is a digit by its Unicode category, so a test such as QChar::isDigit would
    // let it in. Only the ASCII digits 0 to 9 may pass.
    QTest::newRow("full-width digit") << "５"
                                      << ""
                                      << "1";
    QTest::newRow("paste of digits") << ""
                                     << "40"
                                     << "140";
    // A paste is taken or refused as a whole. If its characters were filtered singly, the 4 would
    // get through and leave 14.
    QTest::newRow("paste with a letter") << ""
                                         << "4x"
                                         << "1";
    QTest::newRow("paste of a negative") << ""
                                         << "-3"
                                         << "1";
}

void PrintPanelTest::copiesBoxTakesOnlyDigits() {
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    Host host(Variant::Entry);
    host.panel->open();
    QLineEdit* copies = host.copies();
    copies->setFocus();
    // Puts the cursor behind the existing 1 without selecting it. With the text selected, typing
    // would replace the 1 and the expected values would no longer hold.
    copies->end(false);
    typeText(copies, typed);
    // Cases that only type skip the paste, so they neither change the clipboard nor insert what an
    // earlier case left there.
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(copies, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(copies->text(), after);
    // Backspace works.
    QTest::keyClick(copies, Qt::Key_Backspace);
    // One character goes from the end: 123 becomes 12, and a lone 1 leaves the box empty. An empty
    // box is therefore a state the user can reach, and the print button has to deal with it.
    QCOMPARE(copies->text(), QString(after).chopped(1));
}

void PrintPanelTest::orientationShowsItsPreviewAndCancelResets_data() {
    QTest::addColumn<Variant>("variant");
    QTest::newRow("entry") << Variant::Entry;
    QTest::newRow("browser") << Variant::Browser;
}

void PrintPanelTest::orientationShowsItsPreviewAndCancelResets() {
    QFETCH(Variant, variant);
    Host host(variant);
    host.panel->open();
    auto* portrait = host.get<QAbstractButton>(QStringLiteral("列印方向(0)"));
    auto* landscape = host.get<QAbstractButton>(QStringLiteral("列印方向(1)"));
    QLabel* portraitPreview = host.get<QLabel>(QStringLiteral("顯示圖(0)"));
    QLabel* landscapePreview = host.get<QLabel>(QStringLiteral("顯示圖(1)"));

    // The two options exclude each other, and the preview must follow the choice: exactly one of
    // the two pictures is visible at a time.
    host.click(QStringLiteral("列印方向(1)"));
    QVERIFY(landscape->isChecked() && !portrait->isChecked());
    QVERIFY(landscapePreview->isVisible() && !portraitPreview->isVisible());
    // A second click on the chosen option keeps it.
    host.click(QStringLiteral("列印方向(1)"));
    QVERIFY(landscape->isChecked());
    QVERIFY(landscapePreview->isVisible() && !portraitPreview->isVisible());

    // Every input is moved away from its starting value before the cancel, since a control left at
    // its default could not show whether it was reset.
    typeText(host.get<QLineEdit>(QStringLiteral("標題")), QStringLiteral("十二月"));
    host.get<QComboBox>(QStringLiteral("標題大小"))->setCurrentText(QStringLiteral("20"));
    host.get<QComboBox>(QStringLiteral("文字大小"))->setCurrentText(QStringLiteral("8"));
    host.copies()->setText(QStringLiteral("4"));

    host.click(QStringLiteral("離開列印"));
    // Cancelling closes the panel silently: it neither asks the user anything nor requests a
    // printer.
    QVERIFY(!host.panel->isVisible());
    QVERIFY(host.test.messages().asked.isEmpty());
    QCOMPARE(host.printersAsked, 0);

    host.panel->open();
    // The button and preview pointers fetched before the cancel are used again here, so the panel
    // must reuse its controls when it is reopened and not build new ones.
    QVERIFY(portrait->isChecked() && !landscape->isChecked());
    QVERIFY(portraitPreview->isVisible() && !landscapePreview->isVisible());
    QCOMPARE(host.get<QLineEdit>(QStringLiteral("標題"))->text(), QString());
    QCOMPARE(host.get<QComboBox>(QStringLiteral("標題大小"))->currentText(), QStringLiteral("12"));
    QCOMPARE(host.get<QComboBox>(QStringLiteral("文字大小"))->currentText(), QStringLiteral("10"));
    QCOMPARE(host.copies()->text(), QStringLiteral("1"));
}

// Each case has one fault, so the expected message can be traced to it. The title stays empty
// except where the title size is the fault, because that size is only examined when there is a
// title.
void PrintPanelTest::refusalsPrintNothingAndKeepThePanel_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("havePrinter");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("titleSize");
    QTest::addColumn<QString>("textSize");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<QString>("message"); // part of the message text
    QTest::addColumn<int>("icon");
    const int exclamation = int(MessageIcon::Exclamation);
    QTest::newRow("empty list") << QStringList() << true << ""
                                << "12"
                                << "10"
                                << "1"
                                << "資料是空白_無法列印" << exclamation;
    QTest::newRow("no printer") << SomeLines << false << ""
                                << "12"
                                << "10"
                                << "1"
                                << "找不到印表機" << exclamation;
    QTest::newRow("text size not a number") << SomeLines << true << ""
                                            << "12"
                                            << "大"
                                            << "1"
                                            << "列印字型大小" << exclamation;
    QTest::newRow("text size empty") << SomeLines << true << ""
                                     << "12"
                                     << ""
                                     << "1"
                                     << "列印字型大小" << exclamation;
    // The whole text has to be a number. Reading just the leading digits would turn this into 10
    // and print.
    QTest::newRow("text size with a unit") << SomeLines << true << ""
                                           << "12"
                                           << "10pt"
                                           << "1"
                                           << "列印字型大小" << exclamation;
    QTest::newRow("text size zero") << SomeLines << true << ""
                                    << "12"
                                    << "0"
                                    << "1"
                                    << "列印字型大小" << exclamation;
    QTest::newRow("title size not a number") << SomeLines << true << "標題"
                                             << "x"
                                             << "10"
                                             << "1"
                                             << "標題字型大小" << exclamation;
    QTest::newRow("no copies") << SomeLines << true << ""
                               << "12"
                               << "10"
                               << ""
                               << "列印份數" << exclamation;
    // Judged by value and not by length: three zeros are still 0 copies.
    QTest::newRow("copies 0") << SomeLines << true << ""
                              << "12"
                              << "10"
                              << "000"
                              << "列印份數" << exclamation;
    // One more than the largest value of a signed 16-bit integer, so the number is refused
    // although it consists only of digits.
    QTest::newRow("copies above 32767") << SomeLines << true << ""
                                        << "12"
                                        << "10"
                                        << "32768"
                                        << "列印份數" << exclamation;
}

void PrintPanelTest::refusalsPrintNothingAndKeepThePanel() {
    QFETCH(QString, title);
    QFETCH(QString, titleSize);
    QFETCH(QString, textSize);
    QFETCH(QString, copies);
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    QFETCH(bool, havePrinter);
    QFETCH(int, icon);
    Host host(Variant::Browser);
    // Takes effect although the panel already exists, because the panel gets its lines through the
    // callback each time.
    host.lines = lines;
    host.havePrinter = havePrinter;
    host.panel->open();
    // Picks the option that is not the default, so the last check can tell a panel that kept its
    // state from one that was reset.
    host.click(QStringLiteral("列印方向(1)"));
    host.get<QLineEdit>(QStringLiteral("標題"))->setText(title);
    host.get<QComboBox>(QStringLiteral("標題大小"))->setCurrentText(titleSize);
    host.get<QComboBox>(QStringLiteral("文字大小"))->setCurrentText(textSize);
    host.copies()->setText(copies);

    host.click(QStringLiteral("確定列印"));

    const auto& asked = host.test.messages().asked;
    // Exactly one message: the first refusal ends the attempt, and no second complaint follows.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("問題提示"));
    QVERIFY2(asked[0].text.contains(message), qPrintable(asked[0].text));
    QCOMPARE(int(asked[0].icon), icon);
    QCOMPARE(asked[0].buttons, MessageButtons::Ok);
    // The other cases look for a part of the message, but for an empty list the full text has to
    // match.
    if (host.lines.isEmpty())
        QCOMPARE(asked[0].text, QStringLiteral("資料是空白_無法列印"));
    // The printer writes to this path, so its absence shows that no output was started. The check
    // works for every case because the folder is new for each Host.
    QVERIFY(!QFile::exists(host.pdfPath()));
    // The panel stays open with everything the user set.
    QVERIFY(host.panel->isVisible());
    QCOMPARE(host.get<QLineEdit>(QStringLiteral("標題"))->text(), title);
    QCOMPARE(host.get<QComboBox>(QStringLiteral("文字大小"))->currentText(), textSize);
    QCOMPARE(host.copies()->text(), copies);
    QVERIFY(host.get<QAbstractButton>(QStringLiteral("列印方向(1)"))->isChecked());
}

// Follows one successful run from filled-in controls to the PDF and then reopens the panel, which
// must have gone back to its starting values just as after a cancel.
void PrintPanelTest::printRunResetsThePanel() {
    Host host(Variant::Entry);
    host.panel->open();
    host.click(QStringLiteral("列印方向(1)"));
    host.get<QLineEdit>(QStringLiteral("標題"))->setText(QStringLiteral("十二月"));
    // The title size only matters with a title; a bad one without a title does not stop the run.
    host.get<QComboBox>(QStringLiteral("文字大小"))->setCurrentText(QStringLiteral("14"));
    host.copies()->setText(QStringLiteral("2"));

    host.click(QStringLiteral("確定列印"));

    QVERIFY(host.test.messages().asked.isEmpty());
    // Two copies still mean one request for a printer, not one per copy.
    QCOMPARE(host.printersAsked, 1);
    // A missing file also has size 0, so this covers both a run that wrote nothing and one that
    // never created the file.
    QVERIFY(QFileInfo(host.pdfPath()).size() > 0);
    QVERIFY(!host.panel->isVisible());
    host.panel->open();
    QVERIFY(host.get<QAbstractButton>(QStringLiteral("列印方向(0)"))->isChecked());
    QVERIFY(host.get<QLabel>(QStringLiteral("顯示圖(0)"))->isVisible());
    QCOMPARE(host.get<QLineEdit>(QStringLiteral("標題"))->text(), QString());
    QCOMPARE(host.get<QComboBox>(QStringLiteral("文字大小"))->currentText(), QStringLiteral("10"));
    QCOMPARE(host.copies()->text(), QStringLiteral("1"));

    // Without a title a title size that is not a number is never used.
    QFile::remove(host.pdfPath());
    // The reset has emptied the title, so the unusable size must be ignored. The first PDF has
    // been removed by now, so only a second run can satisfy the size check below.
    host.get<QComboBox>(QStringLiteral("標題大小"))->setCurrentText(QStringLiteral("x"));
    host.click(QStringLiteral("確定列印"));
    QVERIFY(host.test.messages().asked.isEmpty());
    QVERIFY(QFileInfo(host.pdfPath()).size() > 0);
}

void PrintPanelTest::browserOutlinesStayOnThePanel() {
    Host host(Variant::Browser);
    // Each pair is an offset from the edge and a colour. The pixels checked below show the scale:
    // 0 lands on pixel 0, 15 on pixel 1 and 30 on pixel 2. The frame is drawn before open(), so it
    // also has to survive the panel being shown.
    host.panel->keptDrawing().drawFrame({{0, QColor(0, 0, 255)}, {15, QColor(0, 61, 185)}, {30, QColor(0, 37, 115)}});
    host.panel->open();
    // Renders the panel together with its child widgets, so a control painted over the outline
    // would show up in the image.
    const QImage image = host.panel->grab().toImage();
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // Two opposite corners are enough to show that the outermost line follows the real size of the
    // panel on all four sides.
    QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 255));
    QCOMPARE(image.pixelColor(right, bottom), QColor(0, 0, 255));
    // Halfway down the sides, away from the corners, the inner lines can be read one by one: the
    // second from the left edge, the third from the right.
    QCOMPARE(image.pixelColor(1, 100), QColor(0, 61, 185));
    QCOMPARE(image.pixelColor(right - 2, 100), QColor(0, 37, 115));
    // Above the controls too: the cancel button reaches down to near the bottom edge.
    QCOMPARE(image.pixelColor(400, bottom - 2), QColor(0, 37, 115));
}

// Creates a full QApplication, which the widgets, the clipboard and the simulated input in these
// tests require.
QTEST_MAIN(PrintPanelTest)
#include "print_panel_test.moc"
