/*
 * Shows the terms of use in a borderless window and acts on the user's answer. The constructor
 * builds the controls, connects them and then loads the text. Choosing the first option only
 * enables 確定, whose click writes the marker file, thanks the user and calls the showMenu callback;
 * choosing the second ends the program at once. Both outcomes and closeEvent share m_done, which
 * tells an answered window from one that was closed without an answer.
 */
#include "terms_window.h"

#include "accessible.h"
#include "app_context.h"
#include "codec.h"
#include "fonts.h"
#include "kept_drawing.h"
#include "record_store.h"
#include "twips.h"
#include "window_frame.h"

#include <QCloseEvent>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
const QColor WindowColor(236, 233, 216);
}

// ctx is kept as a reference, so it has to outlive the window; the callback is moved into the
// window and called from 確定_Click.
同意視窗::同意視窗(AppContext& ctx, std::function<void()> showMenu, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_showMenu(std::move(showMenu)) {
    buildControls();
    connectControls();
    load();
}

void 同意視窗::buildControls() {
    setObjectName(QStringLiteral("同意視窗"));
    setWindowTitle(m_ctx.programTitle);
    // No border, no task-bar button; it cannot be dragged.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFixedSize(TwipsSize(9270, 7935));
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, WindowColor);

    同意說明 = new QPlainTextEdit(this);
    同意說明->setObjectName(QStringLiteral("同意說明"));
    // The box ends at 120 + 7215 = 7335 twips, which leaves the row from 7440 down to the options
    // and buttons.
    同意說明->setGeometry(TwipsRect(120, 120, 9015, 7215));
    同意說明->setFont(FaceFont(MingLiU, 9));
    同意說明->setStyleSheet(QStringLiteral("QPlainTextEdit { color: white; background: rgb(128,0,0); }"));
    NameForReader(同意說明, QStringLiteral("使用條約"));

    const QFont optionFont = FaceFont(PMingLiU, 12, true);
    const std::array<QString, 2> captions = {QStringLiteral("同意以上要求"), QStringLiteral("不同意以上要求")};
    const std::array<QRect, 2> places = {TwipsRect(360, 7440, 2055, 255), TwipsRect(2520, 7440, 2415, 255)};
    // Both options have this window as parent, so Qt makes them exclusive: checking one unchecks
    // the other. The index i is also what Option1_Click receives.
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(captions[i], this);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        option->setGeometry(places[i]);
        option->setFont(optionFont);
        SetColour(option, QPalette::WindowText, QColor(0, 0, 128));
        Option1[i] = option;
    }

    Openwww = new QPushButton(QStringLiteral("官方網站"), this);
    Openwww->setObjectName(QStringLiteral("Openwww"));
    Openwww->setGeometry(TwipsRect(6360, 7440, 1455, 375));
    Openwww->setFont(optionFont);

    確定 = new QPushButton(QStringLiteral("確定"), this);
    確定->setObjectName(QStringLiteral("確定"));
    確定->setGeometry(TwipsRect(7920, 7440, 1215, 375));
    確定->setFont(optionFont);
    確定->setEnabled(false);

    auto* frame = new KeptDrawing(this);
    frame->drawFrame({{0, QColor(128, 0, 0)}, {15, QColor(200, 160, 150)}});
}

void 同意視窗::connectControls() {
    for (int i = 0; i < 2; ++i)
        connect(Option1[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            // toggled also fires with false for the option that loses its check; only the one that
            // gains it counts as the choice.
            if (checked)
                Option1_Click(i);
        });
    connect(Openwww, &QPushButton::clicked, this, &同意視窗::Openwww_Click);
    connect(確定, &QPushButton::clicked, this, &同意視窗::確定_Click);
}

void 同意視窗::load() {
    同意說明->setPlainText(termsText());
    PlaceOnScreen(this);
}

QString 同意視窗::markerPath(const QString& programFolder) {
    return programFolder + QStringLiteral("/已經同意使用條約");
}

QString 同意視窗::termsText() {
    QFile file(QStringLiteral(":/startup/terms.txt"));
    // If the resource cannot be opened the result is an empty string, and the window comes up with
    // an empty box.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString 同意視窗::generalDate(const QDateTime& when) {
    const QLocale locale;
    // The long time format of a locale may name the time zone, which a general date never shows.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // A format such as "h:mm:ss AP t" becomes "h:mm:ss AP": the zone letter and its brackets go
    // first, then simplified() drops the blank they leave at the end.
    timeFormat.remove(QLatin1Char('t'));
    timeFormat.remove(QLatin1Char('['));
    timeFormat.remove(QLatin1Char(']'));
    timeFormat = timeFormat.simplified();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat);
}

QString 同意視窗::markerLine(const QDateTime& when, const QString& boxText) {
    QString text = boxText;
    // Existing CR LF pairs are reduced to LF first, or the next step would turn them into CR CR
    // LF. "a\r\nb\nc" passes through "a\nb\nc" and ends as "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QStringLiteral("\"已經同意使用條約\",\"同意時間") + generalDate(when) + QStringLiteral("\",\"") + text +
           QStringLiteral("\"\r\n");
}

void 同意視窗::Option1_Click(int index) {
    if (index == 0) {
        確定->setEnabled(true);
        return;
    }
    // Set before the program is ended, so that a close event raised on the way out does not call
    // endProgram again.
    m_done = true;
    m_ctx.endProgram();
}

void 同意視窗::確定_Click() {
    const QString path = markerPath(m_ctx.programFolder);
    // The marker's content is never read back: a character the code page lacks may stand as '?'.
    const FileError error =
        WriteWholeFile(path, EncodeCp950Lossy(markerLine(m_ctx.now(), 同意說明->toPlainText())), *m_ctx.fileFaults);
    // After a failed write the window stays open with m_done still false and the menu is not
    // shown, so the user can press 確定 again. A path that is not a regular file gets the error's
    // own message instead of the advice to try again.
    if (!error.ok()) {
        m_ctx.box().tell(
            {},
            error.kind == FileError::Kind::NotRegularFile
                ? QStringLiteral("無法寫入同意記錄「%1」。\n").arg(path) + error.message
                : QStringLiteral("無法寫入同意記錄「%1」，請確認程式所在的資料夾可以寫入，再按一次「確定」。")
                      .arg(path),
            MessageIcon::Critical);
        return;
    }
    m_ctx.box().tell({}, QStringLiteral("感謝您使用本軟體、若有使用上的問題請查詢使用說明"), MessageIcon::None);
    // Must come before close(), whose closeEvent would otherwise take the accepted terms for
    // declined ones and end the program.
    m_done = true;
    m_showMenu();
    close();
}

void 同意視窗::Openwww_Click() {
    m_ctx.openUrl(QUrl(m_ctx.homePageAddress));
}

void 同意視窗::closeEvent(QCloseEvent* event) {
    // Closed by other means than its two choices (a window manager's close key): the terms stand unaccepted, and the
    // main window would stay hidden for good, so the program ends as if they were declined.
    if (!m_done) {
        m_done = true;
        m_ctx.endProgram();
    }
    event->accept();
}
