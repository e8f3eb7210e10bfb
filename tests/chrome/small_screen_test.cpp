// Every window on a screen smaller than the windows were made for (the screen of the CTest entry: 800 x 600,
// 1280 x 720 at 150 %, i.e. 853 x 480, or 640 x 360 at 200 %): it opens inside the screen's available area, fitted
// to it where it is too large, and each of its controls can be brought into view.
#include "browser_window.h"
#include "entry_window.h"
#include "fonts.h"
#include "main_window.h"
#include "picture_button.h"
#include "setup_window.h"
#include "summary_window.h"
#include "terms_window.h"
#include "test_context.h"
#include "twips.h"
#include "window_frame.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>

namespace {

QWidget* OpenWindow(const QString& name, TestContext& t, SummaryState& summary) {
    AppContext& ctx = t.ctx();
    QWidget* window = nullptr;
    if (name == u"主視窗")
        window = new 主視窗(ctx);
    else if (name == u"同意視窗")
        window = new 同意視窗(ctx, t.showMenu());
    else if (name == u"A_1")
        window = new A_1(ctx, t.showMenu());
    else if (name == u"A_2")
        window = new A_2(ctx, t.showMenu());
    else if (name == u"總和")
        window = new 總和(ctx, summary, t.showMenu());
    else if (name == u"SETUP")
        window = new SETUP(ctx, t.showMenu(), [] {});
    window->show();
    return window;
}

QRect InWindow(const QWidget* widget) {
    return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
}

QRect Area() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool Fits(QSize size) {
    return size.width() <= Area().width() && size.height() <= Area().height();
}

} // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsOpenInsideTheScreen_data();
    void windowsOpenInsideTheScreen();
    void aScrolledWindowKeepsItsBareBackground();
    void aScrolledEntryWindowLaysOutAtFullSize();

private:
    std::unique_ptr<TestContext> m_test;
    SummaryState m_summary;
    QPointer<QWidget> m_window;
};

void SmallScreenTest::initTestCase() {
    RegisterFontSubstitutions();
    // The screen comes from the platform's configuration in the test's environment.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QVERIFY2(screen.width() < 1024 && screen.height() < 768,
             qPrintable(QStringLiteral("a screen of %1 x %2").arg(screen.width()).arg(screen.height())));
}

void SmallScreenTest::init() {
    m_test = std::make_unique<TestContext>();
    // What the program measures of the screen for its 600-pixel layouts.
    m_test->screenHeightPixels = QGuiApplication::primaryScreen()->geometry().height();
    m_test->writeBytes(QStringLiteral("2026年12月份支出記錄.txt"),
                       Cp950(QStringLiteral("\"5日\",\"餐費\",\"午餐\",\"120\",\"\",\"12\",\"12\",\"vx\"\r\n")));
}

void SmallScreenTest::cleanup() {
    if (m_window)
        m_window->close();
    delete m_window.data();
    QVERIFY(OpenWindows().isEmpty());
    m_test.reset();
}

void SmallScreenTest::windowsOpenInsideTheScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("fullSize");       // twips
    QTest::addColumn<int>("shortHeight");      // twips, on a screen 600 pixels high; 0: the same height
    QTest::addColumn<QStringList>("controls"); // controls that must be reachable

    QTest::newRow("主視窗") << u"主視窗"_qs << QSize(6000, 2250) << 0
                            << QStringList{u"支出按鈕"_qs, u"統計按鈕"_qs, u"設定功能"_qs, u"關閉_JPG1"_qs};
    QTest::newRow("同意視窗") << u"同意視窗"_qs << QSize(9270, 7935) << 0
                              << QStringList{u"Option1(0)"_qs, u"Option1(1)"_qs, u"Openwww"_qs, u"確定"_qs};
    QTest::newRow("A_1") << u"A_1"_qs << QSize(11670, 8520) << 8200
                         << QStringList{u"年"_qs, u"取消"_qs, u"花費共計"_qs, u"關閉功能"_qs};
    QTest::newRow("A_2") << u"A_2"_qs << QSize(12000, 10125) << 8200
                         << QStringList{u"顯示選項(0)"_qs, u"查詢"_qs, u"離開"_qs, u"轉至Excel"_qs, u"離開功能"_qs};
    // The summary's table scrolls by itself: it is cut down to the window, and so are its scroll bars.
    QTest::newRow("總和") << u"總和"_qs << QSize(15360, 11520) << 0
                          << QStringList{u"查詢年"_qs, u"離開"_qs, u"總合資料捲動"_qs};
    QTest::newRow("SETUP") << u"SETUP"_qs << QSize(5205, 5040) << 0 << QStringList{u"密碼"_qs, u"離開"_qs};
}

void SmallScreenTest::windowsOpenInsideTheScreen() {
    QFETCH(QString, window);
    QFETCH(QSize, fullSize);
    QFETCH(int, shortHeight);
    QFETCH(QStringList, controls);

    m_window = OpenWindow(window, *m_test, m_summary);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    const QRect area = Area();
    QVERIFY2(area.contains(m_window->frameGeometry()), qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                                                      .arg(m_window->width())
                                                                      .arg(m_window->height())
                                                                      .arg(m_window->x())
                                                                      .arg(m_window->y())));

    const int height = shortHeight && m_test->screenHeightPixels == 600 ? shortHeight : fullSize.height();
    const QSize full = TwipsSize(fullSize.width(), height);
    if (Fits(full)) {
        // Whole, and centred on the available area to the pixel.
        QCOMPARE(m_window->geometry(), WindowPlace(full, area));
        QVERIFY(!FittedScroller(m_window));
    }

    QScrollArea* scroller = FittedScroller(m_window);
    const QRect shown = scroller ? InWindow(scroller->viewport()) : m_window->rect();
    for (const QString& name : controls) {
        QWidget* control = m_window->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        if (!scroller) {
            QVERIFY2(shown.contains(InWindow(control)), qPrintable(name));
            continue;
        }
        // Whole where it fits the view; a control larger than the view, corner by corner.
        const QRect place(control->mapTo(scroller->widget(), QPoint(0, 0)), control->size());
        if (place.width() <= shown.width() && place.height() <= shown.height()) {
            scroller->ensureWidgetVisible(control, 0, 0);
            QVERIFY2(shown.contains(InWindow(control)), qPrintable(name));
            continue;
        }
        for (const QPoint& corner : {place.topLeft(), place.bottomRight()}) {
            scroller->ensureVisible(corner.x(), corner.y(), 1, 1); // with no margin it stops a pixel short
            QVERIFY2(shown.contains(scroller->widget()->mapTo(m_window, corner)), qPrintable(name));
        }
    }
}

// The window's own handling of its background still sees the background where the controls scroll.
void SmallScreenTest::aScrolledWindowKeepsItsBareBackground() {
    m_window = OpenWindow(u"A_2"_qs, *m_test, m_summary);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QScrollArea* scroller = FittedScroller(m_window);
    if (!scroller)
        QSKIP("the browser fits this screen");
    auto* close = m_window->findChild<PictureButton*>(u"離開功能"_qs);
    scroller->ensureWidgetVisible(close, 0, 0);
    QTest::mouseMove(m_window->windowHandle(), InWindow(close).center());
    QTRY_COMPARE(close->look(), PictureButton::Look::Lit);

    // Between the file list and the record list, below the column boxes.
    const QPoint inContent = TwipsPoint(2340, 3000);
    scroller->ensureVisible(inContent.x(), inContent.y());
    const QPoint gap = scroller->widget()->mapTo(m_window, inContent);
    QCOMPARE(m_window->childAt(gap), scroller->widget());
    QTest::mouseMove(m_window->windowHandle(), gap);
    QTRY_COMPARE(close->look(), PictureButton::Look::Normal);
}

// The entry window fits its list to the window: scrolled, it fits it to the full size that scrolls, and it is still
// dragged by its background.
void SmallScreenTest::aScrolledEntryWindowLaysOutAtFullSize() {
    m_window = OpenWindow(u"A_1"_qs, *m_test, m_summary);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QScrollArea* scroller = FittedScroller(m_window);
    if (!scroller)
        QSKIP("the entry window fits this screen");
    QWidget* content = scroller->widget();
    QCOMPARE(content->size(), TwipsSize(11670, 8520));
    auto* frame = m_window->findChild<QWidget*>(u"支出顯示"_qs);
    QCOMPARE(content->width() - (frame->x() + frame->width()), Twips(120));
    QCOMPARE(content->height() - (frame->y() + frame->height()), Twips(120));
    QCOMPARE(m_window->findChild<QWidget*>(u"視窗功能"_qs)->geometry().right() + 1, content->width() - Twips(120));

    // Between the form's frames and the list's frame, near the top.
    const QPoint inContent = TwipsPoint(3180, 1200);
    scroller->ensureVisible(inContent.x(), inContent.y());
    const QPoint grip = content->mapTo(m_window, inContent);
    QCOMPARE(m_window->childAt(grip), content);
    const QPoint start = m_window->pos();
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(m_window->windowHandle(), grip + QPoint(-7, 3));
    QTRY_COMPARE(m_window->pos(), start + QPoint(-7, 3));
    // The window followed the pointer: the grip point is under it again.
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, grip);
    QCOMPARE(m_window->pos(), start + QPoint(-7, 3));
}

QTEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
