#pragma once

#include "app_context.h"
#include "test_folder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

class QWidget;

// Message boxes answered from a script, each one recorded.
class ScriptedMessages final : public Messages {
public:
    struct Asked {
        QString title;
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };

    MessageAnswer ask(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons) override;

    // The answers to give, in order. A Yes/No box without a scripted answer counts as unanswered and says No.
    QList<MessageAnswer> answers;
    QList<Asked> asked;
    int unanswered = 0;
    // Called while a box is "open", e.g. to check what the window shows behind it.
    std::function<void(const Asked&)> onAsk;

    void clear() {
        answers.clear();
        asked.clear();
        unanswered = 0;
    }
};

// A program folder in a fresh temporary directory, a fixed clock and recorded services.
class TestContext : public TestFolder {
public:
    explicit TestContext(QDateTime now = QDateTime(QDate(2026, 12, 22), QTime(10, 30, 0)));
    ~TestContext();

    AppContext& ctx() { return *m_ctx; }
    AppContext* operator->() { return m_ctx.get(); }
    ScriptedMessages& messages() { return *m_messages; }

    QDateTime fixedNow;
    int endCount = 0;
    QString clipboard;
    QList<QUrl> openedUrls;
    int screenHeightPixels = 1024;
    // Counts the main menu's return, for the windows that a test opens on its own.
    int mainWindowShown = 0;
    std::function<void()> showMenu() {
        return [this] { ++mainWindowShown; };
    }

private:
    QTemporaryDir m_markers;
    std::unique_ptr<AppContext> m_ctx;
    ScriptedMessages* m_messages = nullptr;
};

// Types text into the focused widget or the given one: Chinese goes in as an input-method commit, since
// QTest::keyClicks cannot type it.
void typeText(QWidget* widget, const QString& text);

// Windows that are still open (visible top-level widgets), for the end-of-test check.
QList<QWidget*> OpenWindows();

// Writes that fail at one step, as a full disk stops a write half-way or a crash keeps the new file from taking the
// old one's place; handed to a store, to SaveSettings, or to a window through AppContext::fileFaults.
class FailingWrites final : public FileFaults {
public:
    enum class Step { Write, Replace };
    explicit FailingWrites(Step step) : m_step(step) {}

    qint64 write(QFileDevice& file, QByteArrayView bytes) const override;
    bool commit(QSaveFile& file) const override;
    bool replace(const QString& from, const QString& to, QString* why) const override;

private:
    Step m_step;
};
