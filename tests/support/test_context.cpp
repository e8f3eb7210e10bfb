/*
 * Stands in for the outside world in tests: the constructor points services of an AppContext at
 * members of TestContext, so a test sets the clock or clipboard there and later reads what the
 * program did. Message boxes are answered at once from a script instead of waiting for a user.
 * FailingWrites breaks the saving of a file at a chosen step and leaves the other steps to
 * FileFaults.
 */
#include "test_context.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPrinter>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTest>
#include <QWidget>

MessageAnswer ScriptedMessages::ask(const QString& title, const QString& text, MessageIcon icon,
                                    MessageButtons buttons) {
    asked.append({title, text, icon, buttons});
    // Runs after the box is recorded and before its answer is chosen, so the callback can still
    // add one to answers.
    if (onAsk)
        onAsk(asked.last());
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (buttons == MessageButtons::YesNo) {
        ++unanswered;
        return MessageAnswer::No;
    }
    return MessageAnswer::Ok;
}

TestContext::TestContext(QDateTime now) : fixedNow(std::move(now)), m_ctx(std::make_unique<AppContext>()) {
    auto messages = std::make_unique<ScriptedMessages>();
    // The context takes ownership below; this plain pointer keeps the script reachable and is
    // valid while the context holds it.
    m_messages = messages.get();
    AppContext& c = *m_ctx;
    c.programFolder = folder();
    c.markerFolder = m_markers.path();
    c.programTitle = QStringLiteral("Xe Lorvan");
    c.updateServerAddress = QStringLiteral("http://127.0.0.1:9");
    c.homePageAddress = QStringLiteral("http://127.0.0.1:9");
    c.now = [this] { return fixedNow; };
    c.messages = std::move(messages);
    c.openUrl = [this](const QUrl& url) {
        openedUrls.append(url);
        return true;
    };
    c.setClipboardText = [this](const QString& text) { clipboard = text; };
    c.clipboardText = [this] { return clipboard; };
    c.defaultPrinter = []() -> std::unique_ptr<QPrinter> { return nullptr; };
    // 1024 pixels give 15360 twips.
    c.screenHeightTwips = [this] { return screenHeightPixels * 15; };
    c.twipsPerPixelY = [] { return 15; };
    c.anotherCopyRunning = [] { return false; };
    c.endProgram = [this] { ++endCount; };
    KeepBackups(c);
}

TestContext::~TestContext() = default;

void typeText(QWidget* widget, const QString& text) {
    if (!widget)
        widget = QApplication::focusWidget();
    bool ascii = true;
    // One character outside ASCII sends the whole text as a single commit, with no key events.
    for (QChar ch : text)
        ascii = ascii && ch.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(widget, text);
        return;
    }
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

QList<QWidget*> OpenWindows() {
    QList<QWidget*> open;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets)
        if (w->isVisible())
            open.append(w);
    return open;
}

qint64 FailingWrites::write(QFileDevice& file, QByteArrayView bytes) const {
    // Of 101 bytes only the first 50 are passed on.
    return FileFaults::write(file, m_step == Step::Write ? bytes.first(bytes.size() / 2) : bytes);
}

bool FailingWrites::commit(QSaveFile& file) const {
    if (m_step != Step::Replace)
        return FileFaults::commit(file);
    file.cancelWriting(); // the commit then fails as a refused rename does, and takes the new file away
    return file.commit();
}

bool FailingWrites::replace(const QString& from, const QString& to, QString* why) const {
    if (m_step != Step::Replace)
        return FileFaults::replace(from, to, why);
    if (why)
        *why = QStringLiteral("the rename was refused");
    return false;
}
