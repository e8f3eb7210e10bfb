/*
 * Lets the user pick a backup copy by file and date, previews its records beside the state of the
 * current file, and restores it after a question. The lists form a chain: fillFiles collects the
 * copies and fills 月份, 月份_Click fills 日期 with the copies of that file, and 日期_Click reads the
 * chosen copy. The two fillers block the signals of the list they fill and call the next step
 * themselves. Row numbers of 日期 are indexes into m_shown, so both must be filled together.
 * 還原_Click relies on what 日期_Click left: the record count, the cut flag and the enabled button.
 */
#include "restore_window.h"

#include "accessible.h"
#include "app_context.h"
#include "codec.h"
#include "field_reader.h"
#include "fonts.h"
#include "kept_drawing.h"
#include "picture_button.h"
#include "picture_library.h"
#include "record_format.h"
#include "svg.h"
#include "twips.h"
#include "window_frame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

namespace {

const QColor Background(212, 255, 212);
const QColor Ink(16, 40, 90);
constexpr int WidthTwips = 10200;
constexpr int HeightTwips = 6300;
// Matched exactly against the name of a copy, to choose its caption, its parsing and its place in
// the sort.
const QString CategoryFileName = QStringLiteral("開支種類.txt");

QString Picture(const char* name) {
    return QStringLiteral(":/settings/%1.svg").arg(QLatin1String(name));
}

QLabel* MakeCaption(QWidget* parent, const QString& text, const QFont& font, QPoint place) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    SetColour(label, QPalette::WindowText, Ink);
    label->move(place);
    label->adjustSize();
    return label;
}

QListWidget* MakeList(QWidget* parent, const QString& name, const QRect& place, const QFont& font) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(place);
    list->setFont(font);
    // One height for every line, so a long preview need not be measured item by item.
    list->setUniformItemSizes(true);
    SetColour(list, QPalette::Base, Qt::white);
    return list;
}

// Kilobytes round up, so 1025 bytes show as 2 KB and one byte under a megabyte as 1024 KB; from
// there on one decimal is shown.
QString Size(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 位元組").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

// The date and the size, as the folder gives them: no copy is read for the list.
QString CopyCaption(const BackupCopy& copy) {
    QString text = copy.date.toString(QStringLiteral("yyyy-MM-dd"));
    if (copy.number > 1)
        text += QStringLiteral(" 第%1份").arg(copy.number);
    return text + QStringLiteral("（%1）").arg(Size(copy.size));
}

// The limit in words; the limit applied to the reading is LargestShown, so the two must change
// together.
const QString TooLarge = QStringLiteral("超過 20 MB");

} // namespace

// Cuts the fixed ending off a month file's name: 2024年5月份支出記錄.txt becomes 2024年5月. A name without
// that ending comes back whole.
QString RestoreFileCaption(const QString& fileName) {
    if (fileName == CategoryFileName)
        return QStringLiteral("開支種類");
    QString caption = fileName;
    caption.remove(QStringLiteral("份支出記錄.txt"));
    return caption;
}

// Used for the copy and for the current file alike, so that their counts can be compared. Callers
// look at tooLarge before they use the lines.
RestoreLines ReadRestoreLines(const QString& fileName, const QString& path) {
    RestoreLines read;
    const QByteArray bytes = ReadWholeFileUpTo(path, LargestShown, &read.tooLarge);
    const QString text = DecodeDataFile(bytes);
    // Text that does not end in a line feed or carriage return counts as cut; an empty file does
    // not.
    read.lastLineCut = !text.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r');
    if (fileName == CategoryFileName) {
        FieldReader reader(text);
        QStringView field;
        while (reader.next(&field)) {
            // Blank fields are skipped, so the count is one of category names, not of lines in the
            // file.
            if (!field.isEmpty())
                read.lines.append(field.toString());
        }
        return read;
    }
    for (const ExpenseRecord& r : ParseRecords(text)) {
        QStringList fields{r.day, r.category, r.content, r.amount};
        if (!r.remark.isEmpty())
            fields.append(r.remark);
        read.lines.append(fields.join(QStringLiteral("  ")));
    }
    return read;
}

namespace {

// The file as it is now, as the comparison names it.
QString NowCaption(const QString& fileName, const QString& path) {
    // Tells a missing file from an empty one, which would read as 0 筆.
    if (!IsFile(path))
        return QStringLiteral("沒有檔案");
    const RestoreLines now = ReadRestoreLines(fileName, path);
    return now.tooLarge ? TooLarge : QStringLiteral("%1 筆").arg(now.lines.size());
}

} // namespace

RestoreWindow::RestoreWindow(AppContext& ctx, const Backups& backups, std::function<void()> closed, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_backups(backups), m_closed(std::move(closed)) {
    setObjectName(QStringLiteral("還原視窗"));
    setWindowTitle(QStringLiteral("還原備份"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    // An accepted close also deletes the window, so it must be created with new, and its pointer
    // must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsSize(WidthTwips, HeightTwips));
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, Background);

    MakeCaption(this, QStringLiteral("還原備份"), FaceFont(PMingLiU, 14.25, true), TwipsPoint(240, 180));
    MakeCaption(this,
                QStringLiteral("選擇月份與日期，查看那天變更之前的內容；按「還原」以它取代目前的檔案，"
                               "目前的檔案會先另存一份備份。"),
                FaceFont(PMingLiU, 9), TwipsPoint(240, 600));
    const QFont captionFont = FaceFont(PMingLiU, 10.5, true);
    MakeCaption(this, QStringLiteral("月份"), captionFont, TwipsPoint(240, 900));
    MakeCaption(this, QStringLiteral("日期"), captionFont, TwipsPoint(2160, 900));
    MakeCaption(this, QStringLiteral("備份的內容"), captionFont, TwipsPoint(5640, 900));

    const QFont listFont = FaceFont(PMingLiU, 10.5);
    月份 = MakeList(this, QStringLiteral("月份"), TwipsRect(240, 1200, 1800, 3960), listFont);
    日期 = MakeList(this, QStringLiteral("日期"), TwipsRect(2160, 1200, 3360, 3960), listFont);
    內容 = MakeList(this, QStringLiteral("內容"), TwipsRect(5640, 1200, 4320, 3960), FaceFont(MingLiU, 10.5));
    內容->setSelectionMode(QAbstractItemView::NoSelection);
    內容->setFocusPolicy(Qt::NoFocus);
    connect(月份, &QListWidget::currentRowChanged, this, [this] { 月份_Click(); });
    connect(日期, &QListWidget::currentRowChanged, this, [this] { 日期_Click(); });

    比較 = MakeCaption(this, QString(), FaceFont(PMingLiU, 10.5, true), TwipsPoint(240, 5400));
    比較->setObjectName(QStringLiteral("比較"));
    // The caption is made without text, so its fitted width would leave no room for the comparison
    // set later.
    比較->setFixedWidth(Twips(6600));

    還原 = new PictureButton(this);
    還原->setObjectName(QStringLiteral("還原"));
    還原->setGeometry(TwipsRect(7440, 5340, 1005, 720));
    還原->setCursor(Qt::PointingHandCursor);
    還原->setLooks(Picture("restore_now"), Picture("restore_now_lit"), Picture("restore_now_pressed"),
                   Picture("restore_now_disabled"));
    connect(還原, &QAbstractButton::clicked, this, [this] { 還原_Click(); });

    離開 = new PictureButton(this);
    離開->setObjectName(QStringLiteral("離開"));
    離開->setGeometry(TwipsRect(8880, 5205, 1005, 975));
    離開->setCursor(Qt::PointingHandCursor);
    離開->setLookPixmaps(LibraryPicture(QStringLiteral("小離開(0)")), LibraryPicture(QStringLiteral("小離開(1)")),
                         LibraryPicture(QStringLiteral("小離開(2)")), {});
    connect(離開, &QAbstractButton::clicked, this, [this] { 離開_Click(); });

    // The first text of each pair repeats an object name set above; rename both together.
    NameControlsForReader(this, {{u"月份", u"備份的月份"},
                                 {u"日期", u"備份的日期"},
                                 {u"內容", u"備份的內容"},
                                 {u"還原", u"還原這份備份"},
                                 {u"離開", u"離開"}});

    m_drawing = new KeptDrawing(this);
    m_drawing->drawFrame(
        {{0, QColor(0, 19, 140)}, {15, QColor(0, 29, 160)}, {30, QColor(0, 61, 220)}, {45, QColor(128, 128, 128)}});
    // Comes last because it runs the whole chain, which writes to all three lists, the comparison
    // and the restore button.
    fillFiles();
}

void RestoreWindow::showEvent(QShowEvent* event) {
    // Placed at the first show only; a window hidden and shown again stays where it was.
    if (!m_centred) {
        m_centred = true;
        PlaceOnScreen(this);
    }
    QWidget::showEvent(event);
}

void RestoreWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The callback is taken out of m_closed before it runs, so it is called at most once, even if
    // it leads to another close.
    if (event->isAccepted() && m_closed)
        std::exchange(m_closed, nullptr)();
}

void RestoreWindow::fillFiles() {
    // The file name is remembered from the item's data, since the item's text is only the caption;
    // the selection thus survives a refill.
    const QString chosen = 月份->currentItem() ? 月份->currentItem()->data(Qt::UserRole).toString() : QString();
    m_copies.clear();
    QStringList files;
    for (const BackupCopy& copy : m_backups.copies()) {
        // The settings are the running program's own: a restore under it would be overwritten at its next save.
        if (!m_backups.keepsCopiesOf(m_backups.programFolder() + u'/' + copy.fileName))
            continue;
        m_copies.append(copy);
        if (!files.contains(copy.fileName))
            files.append(copy.fileName);
    }
    // Newest month first, the category file last.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        // When just one of the two is the category file, the other goes first.
        if ((a == CategoryFileName) != (b == CategoryFileName))
            return b == CategoryFileName;
        // 2024年10月份支出記錄.txt gives the pair (2024, 10). Compared as numbers, October stands above
        // September; as text, 9 would beat 10. A part that is no number counts as 0 and sinks to
        // the end.
        const auto month = [](const QString& name) {
            const QStringList parts = name.split(u'年');
            return std::make_pair(parts.value(0).toInt(), parts.value(1).section(u'月', 0, 0).toInt());
        };
        return month(a) > month(b);
    });
    // Without this, clearing and filling would run 月份_Click on a half-built list. The direct call
    // below is also needed when the row number stays the same but the copies have changed.
    const QSignalBlocker blocker(月份);
    月份->clear();
    for (const QString& file : files) {
        auto* item = new QListWidgetItem(RestoreFileCaption(file), 月份);
        item->setData(Qt::UserRole, file);
    }
    // A file that has no copies any more gives -1, and the first row is chosen instead.
    const int row = int(files.indexOf(chosen));
    月份->setCurrentRow(row >= 0 ? row : (files.isEmpty() ? -1 : 0));
    月份_Click();
}

void RestoreWindow::月份_Click() {
    m_shown.clear();
    if (QListWidgetItem* item = 月份->currentItem()) {
        const QString file = item->data(Qt::UserRole).toString();
        for (const BackupCopy& copy : m_copies) {
            // Prepending turns the order round: copies A, B, C stand as C, B, A, and C is selected
            // at first.
            if (copy.fileName == file)
                m_shown.prepend(copy);
        }
    }
    const QSignalBlocker blocker(日期);
    日期->clear();
    for (const BackupCopy& copy : m_shown)
        日期->addItem(CopyCaption(copy));
    日期->setCurrentRow(m_shown.isEmpty() ? -1 : 0);
    日期_Click();
}

void RestoreWindow::日期_Click() {
    內容->clear();
    m_chosenCount = 0;
    m_chosenCut = false;
    const int row = 日期->currentRow();
    // Disabled before anything can return early, so no selection, or a copy too large to show,
    // leaves nothing to restore.
    還原->setEnabled(false);
    if (row < 0) {
        比較->setText(m_copies.isEmpty() ? QStringLiteral("還沒有任何備份。") : QString());
        return;
    }
    const BackupCopy& copy = m_shown[row];
    RestoreLines read = ReadRestoreLines(copy.fileName, copy.path);
    if (read.tooLarge) {
        比較->setText(QStringLiteral("這份備份有 %1，%2，太大而無法顯示或還原。").arg(Size(copy.size), TooLarge));
        return;
    }
    m_chosenCount = read.lines.size();
    m_chosenCut = read.lastLineCut;
    內容->addItems(read.lines);
    read.lines.clear(); // the list holds them now
    還原->setEnabled(true);
    const QString now = NowCaption(copy.fileName, m_backups.programFolder() + u'/' + copy.fileName);
    比較->setText(QStringLiteral("這份備份：%1 筆，%2　　目前的檔案：%3").arg(m_chosenCount).arg(Size(copy.size), now));
}

void RestoreWindow::還原_Click() {
    const int row = 日期->currentRow();
    if (row < 0 || !還原->isEnabled())
        return;
    // Held by value, not as a reference into m_shown, which a refill clears.
    const BackupCopy copy = m_shown[row];
    const QString current = m_backups.programFolder() + u'/' + copy.fileName;
    const bool exists = IsFile(current);
    // Read afresh before the restore: the file may have changed since the preview, and afterwards
    // its old count could no longer be told.
    const QString before = NowCaption(copy.fileName, current);
    const qsizetype after = m_chosenCount;
    const QString date = copy.date.toString(QStringLiteral("yyyy-MM-dd"));
    QString question =
        exists
            ? QStringLiteral("要以 %1 的備份（%2 筆）取代目前的「%3」（%4）嗎？\n目前的檔案會先另存一份備份。")
                  .arg(date)
                  .arg(after)
                  .arg(copy.fileName, before)
            : QStringLiteral("目前沒有「%1」。要以 %2 的備份（%3 筆）建立它嗎？").arg(copy.fileName, date).arg(after);
    if (m_chosenCut)
        question += QStringLiteral("\n這份備份的最後一行不完整（寫入時可能被中斷），會照原樣還原。");
    if (!m_ctx.box().askYesNo(QStringLiteral("還原備份"), question))
        return;
    QString keptAs;
    // A failure also refills the lists, so the comparison is made again from the file as it then
    // stands.
    if (const FileError error = m_backups.restore(copy, *m_ctx.fileFaults, &keptAs)) {
        m_ctx.box().tell(QString(), error.message, MessageIcon::Critical);
        fillFiles();
        return;
    }
    QString done = QStringLiteral("已將「%1」還原為 %2 的備份（%3 筆）").arg(copy.fileName, date).arg(after);
    if (!exists)
        done += QStringLiteral("；原本沒有這個檔案。");
    else
        done += QStringLiteral("，取代了原本的 %1。").arg(before);
    if (!keptAs.isEmpty())
        done += QStringLiteral("\n原本的內容已保存為備份「%1」。").arg(keptAs);
    m_ctx.box().tell(QStringLiteral("完成提示"), done);
    // The chosen file stays selected while it has copies, but the date returns to the first row.
    fillFiles();
}

void RestoreWindow::離開_Click() {
    close();
}
