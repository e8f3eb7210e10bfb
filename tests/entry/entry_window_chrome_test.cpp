// The entry window's own chrome: the strip of window buttons, maximising and restoring with the list following the
// window, dragging by the bare background, and the short screen.
#include "entry_window_fixture.h"
#include "fonts.h"
#include "picture_button.h"
#include "twips.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

PictureButton* StripButton(const Window& w, const QString& name) {
    return w.get<PictureButton>(name);
}

void SendMove(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A point of the window's bare background: left of the list frame, right of the mode buttons.
QPoint BareBackground(const Window& w) {
    const QPoint at = TwipsPoint(3180, 400);
    QWidget* child = w.window->childAt(at);
    if (child)
        qFatal("not bare background: %s", qPrintable(child->objectName()));
    return at;
}

// The list frame, the list and the total fill the window as the layout routine places them.
void CheckFitsTheWindow(const Window& w) {
    const QSize size = w.window->size();
    QWidget* frame = w.get(u"支出顯示"_qs);
    QWidget* list = w.list();
    QWidget* total = w.get<QLabel>(u"花費共計"_qs);
    QWidget* strip = w.get(u"視窗功能"_qs);
    QCOMPARE(frame->width(), Twips(PixelsToTwips(size.width()) - (3240 + 120)));
    QCOMPARE(frame->height(), Twips(PixelsToTwips(size.height()) - (480 + 120)));
    QCOMPARE(list->width(), Twips(PixelsToTwips(frame->width()) - (120 + 120)));
    QCOMPARE(list->height(), Twips(PixelsToTwips(frame->height()) - (300 + 120 + PixelsToTwips(total->height()))));
    QCOMPARE(total->geometry().right() + 1, frame->width() - Twips(120));
    QCOMPARE(total->y(), Twips(PixelsToTwips(frame->height()) - (PixelsToTwips(total->height()) + 90)));
    QCOMPARE(strip->x(), Twips(PixelsToTwips(size.width()) - 1425 - 120));
    QCOMPARE(strip->y(), 0);
    // The two outlines run along the window's edges, whatever its size.
    const QImage image = w.window->grab().toImage();
    const int right = size.width() - 1, bottom = size.height() - 1;
    for (const QPoint p :
         {QPoint(right, bottom), QPoint(right, size.height() / 2), QPoint(size.width() / 2, bottom), QPoint(0, bottom)})
        QCOMPARE(image.pixelColor(p), QColor(0, 19, 140));
    for (const QPoint p :
         {QPoint(right - 1, bottom - 1), QPoint(right - 1, size.height() / 2), QPoint(size.width() / 2, bottom - 1)})
        QCOMPARE(image.pixelColor(p), QColor(255, 255, 255));
}

} // namespace

class EntryChromeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutions(); }
    void cleanup() { QTRY_VERIFY(OpenWindows().isEmpty()); }

    void maximiseAndRestore();
    void dragging();
    void litButtonStaysLit();
    void shortScreen_data();
    void shortScreen();
};

void EntryChromeTest::maximiseAndRestore() {
    TestContext tc;
    tc.writeBytes(December, Cp950(Line(u"3日"_qs, u"餐飲"_qs, u"早餐"_qs, u"60"_qs)));
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    QTRY_VERIFY(w.idle());
    const QSize normal = w.window->size();
    QCOMPARE(normal, TwipsSize(11670, 8520));
    CheckFitsTheWindow(w);
    const int normalListWidth = w.list()->width();

    PictureButton* maximise = StripButton(w, u"視窗按鈕(1)"_qs);
    SendMove(maximise, maximise->rect().center());
    Window::pressRelease(maximise);
    QTRY_VERIFY(w.window->isMaximized());
    QTRY_VERIFY(w.window->size() != normal);
    QCOMPARE(w.window->size(), w.window->screen()->availableGeometry().size());
    CheckFitsTheWindow(w);
    QVERIFY(w.list()->width() > normalListWidth);
    // After its action a window button shows no picture of its own.
    QCOMPARE(maximise->look(), PictureButton::Look::Normal);

    SendMove(maximise, maximise->rect().center());
    Window::pressRelease(maximise);
    QTRY_VERIFY(!w.window->isMaximized());
    QTRY_COMPARE(w.window->size(), normal);
    CheckFitsTheWindow(w);
    QCOMPARE(w.list()->width(), normalListWidth);
}

// The bare background drags the window with the pointer, except while it is maximised.
void EntryChromeTest::dragging() {
#if defined(_WIN32)
    QSKIP("Windows moves the window in its own move loop, which events sent to the window do not drive");
#endif
    TestContext tc;
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    QTRY_VERIFY(w.idle());
    const QPoint grip = BareBackground(w);
    const QPoint start = w.window->pos();
    QTest::mousePress(w.window, Qt::LeftButton, {}, grip);
    SendMove(w.window, grip + QPoint(30, 20), Qt::LeftButton);
    QTRY_COMPARE(w.window->pos(), start + QPoint(30, 20));
    QTest::mouseRelease(w.window, Qt::LeftButton, {}, grip);
    // Released, a move without the button does not drag.
    SendMove(w.window, grip + QPoint(10, 10));
    QCOMPARE(w.window->pos(), start + QPoint(30, 20));
    // Only the left button alone drags.
    QTest::mousePress(w.window, Qt::LeftButton, {}, grip);
    SendMove(w.window, grip + QPoint(5, 5), Qt::LeftButton | Qt::RightButton);
    QCOMPARE(w.window->pos(), start + QPoint(30, 20));
    QTest::mouseRelease(w.window, Qt::LeftButton, {}, grip);

    // What is not bare background does not drag, though its press reaches the window: a disabled button, the
    // keypad's picture beside its keys.
    QWidget* save = w.get(u"儲存"_qs);
    QVERIFY(save->isVisible() && !save->isEnabled());
    w.click(u"支出金額"_qs);
    QWidget* keypad = w.get(u"數字框"_qs);
    QVERIFY(keypad->isVisible());
    for (const auto& [widget, at] : {std::pair{save, save->rect().center()}, std::pair{keypad, QPoint(2, 2)}}) {
        const QPoint inWindow = widget->mapTo(w.window, at);
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        SendMove(w.window, inWindow + QPoint(25, 25), Qt::LeftButton);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
        QCOMPARE(w.window->pos(), start + QPoint(30, 20));
    }

    w.window->showMaximized();
    QTRY_VERIFY(w.window->isMaximized());
    QTRY_COMPARE(w.window->size(), w.window->screen()->availableGeometry().size());
    const QPoint maximised = w.window->pos();
    QTest::mousePress(w.window, Qt::LeftButton, {}, grip);
    SendMove(w.window, grip + QPoint(40, 40), Qt::LeftButton);
    QTest::mouseRelease(w.window, Qt::LeftButton, {}, grip);
    QCoreApplication::processEvents();
    QCOMPARE(w.window->pos(), maximised);
    QVERIFY(w.window->isMaximized());
}

// A lit button of the strip stays lit after the pointer left the strip, until another button of it is hovered.
void EntryChromeTest::litButtonStaysLit() {
    TestContext tc;
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    QTRY_VERIFY(w.idle());
    QWidget* strip = w.get(u"視窗功能"_qs);
    const QImage plain = strip->grab().toImage();
    PictureButton* minimise = StripButton(w, u"視窗按鈕(0)"_qs);
    PictureButton* close = StripButton(w, u"關閉功能"_qs);

    SendMove(minimise, minimise->rect().center());
    QCOMPARE(minimise->look(), PictureButton::Look::Lit);
    QVERIFY(strip->grab().toImage() != plain);
    SendMove(w.window, BareBackground(w));
    SendMove(w.list()->viewport(), {20, 20});
    QCOMPARE(minimise->look(), PictureButton::Look::Lit);

    SendMove(close, close->rect().center());
    QCOMPARE(minimise->look(), PictureButton::Look::Normal);
    QCOMPARE(close->look(), PictureButton::Look::Lit);
    QTest::mousePress(close, Qt::LeftButton, {}, close->rect().center());
    QCOMPARE(close->look(), PictureButton::Look::Pressed);
    QTest::mouseRelease(close, Qt::LeftButton, {}, close->rect().center());
    // The close button shows the main window again and closes the entry window.
    QCOMPARE(tc.mainWindowShown, 1);
    QTRY_VERIFY(!w.window);
}

// On a screen exactly 600 pixels high the window is 8200 twips high, the list frame fitted to it.
void EntryChromeTest::shortScreen_data() {
    QTest::addColumn<int>("screenPixels");
    QTest::addColumn<int>("heightTwips");
    QTest::newRow("599 pixels") << 599 << 8520;
    QTest::newRow("600 pixels") << 600 << 8200;
    QTest::newRow("601 pixels") << 601 << 8520;
}

void EntryChromeTest::shortScreen() {
    QFETCH(int, screenPixels);
    QFETCH(int, heightTwips);
    TestContext tc;
    tc.screenHeightPixels = screenPixels;
    Window w(tc);
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    QTRY_VERIFY(w.idle());
    QCOMPARE(w.window->size(), TwipsSize(11670, heightTwips));
    CheckFitsTheWindow(w);
    // Everything of the form stays inside the window.
    for (const QString& name : {u"取消"_qs, u"列印"_qs, u"儲存"_qs, u"花費共計"_qs}) {
        QWidget* control = w.get(name);
        const QRect place(control->mapTo(w.window, QPoint(0, 0)), control->size());
        QVERIFY2(w.window->rect().contains(place), qPrintable(name));
    }
}

QTEST_MAIN(EntryChromeTest)
#include "entry_window_chrome_test.moc"
