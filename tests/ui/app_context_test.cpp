// A context as constructed: every service answers, and none reaches beyond the process.
#include "app_context.h"

#include <QPrinter>
#include <QTest>

class AppContextTest : public QObject {
    Q_OBJECT
private slots:
    void inertServicesAnswer();
    void inertDownloadFailsAfterTheCall();
    void cancelledDownloadCallsNothing();
};

void AppContextTest::inertServicesAnswer() {
    AppContext ctx;
    QVERIFY(ctx.now().isValid());
    QVERIFY(!ctx.box().askYesNo(QStringLiteral("t"), QStringLiteral("x")));
    QCOMPARE(ctx.box().ask({}, QStringLiteral("x"), MessageIcon::None, MessageButtons::Ok), MessageAnswer::Ok);
    QVERIFY(!ctx.openUrl(QUrl(QStringLiteral("http://127.0.0.1:9"))));
    // Its own clipboard: the browser's export checks that the text arrived.
    ctx.setClipboardText(QStringLiteral("一\t二"));
    QCOMPARE(ctx.clipboardText(), QStringLiteral("一\t二"));
    QVERIFY(!ctx.defaultPrinter());
    QVERIFY(ctx.screenHeightTwips() > 0);
    QVERIFY(ctx.twipsPerPixelY() > 0);
    QVERIFY(!ctx.anotherCopyRunning());
    ctx.askRunningCopyToShow();
    ctx.bringToFront();
    ctx.endProgram();
}

void AppContextTest::inertDownloadFailsAfterTheCall() {
    AppContext ctx;
    QList<bool> ends;
    ctx.downloader->download(QUrl(QStringLiteral("http://127.0.0.1:9/x")), QStringLiteral("x"),
                             [&ends](bool ok) { ends.append(ok); });
    QVERIFY(ends.isEmpty()); // the caller's own steps come first, as with a real download
    QTRY_COMPARE(ends, QList<bool>{false});
}

void AppContextTest::cancelledDownloadCallsNothing() {
    AppContext ctx;
    int ends = 0;
    ctx.downloader->download(QUrl(QStringLiteral("http://127.0.0.1:9/x")), QStringLiteral("x"),
                             [&ends](bool) { ++ends; });
    ctx.downloader->cancel();
    QTest::qWait(50);
    QCOMPARE(ends, 0);
}

QTEST_GUILESS_MAIN(AppContextTest)
#include "app_context_test.moc"
