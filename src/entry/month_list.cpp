#include "month_list.h"

#include "app_context.h"
#include "category_frame.h"
#include "cell_text.h"
#include "entry_rules.h"
#include "entry_widgets.h"
#include "entry_window.h"
#include "fonts.h"
#include "keypad.h"
#include "month_list_model.h"
#include "picture_button.h"
#include "twips.h"
#include "window_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <utility>

MonthListFrame::MonthListFrame(QWidget* parent) : FrameBox(QStringLiteral("支出清單"), parent, Style::Blue) {
    setObjectName(QStringLiteral("支出顯示"));
    setFont(FaceFont(PMingLiU, 11.25));
    setGeometry(TwipsRect(3240, 480, 8295, 7815));

    支出清單 = new QListView(this);
    支出清單->setObjectName(QStringLiteral("支出清單"));
    支出清單->setGeometry(TwipsRect(120, 300, 8055, 7035));
    支出清單->setSelectionMode(QAbstractItemView::SingleSelection);
    支出清單->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One height for every line: the view then asks only for the lines on screen.
    支出清單->setUniformItemSizes(true);
    lineModel = new MonthListModel(支出清單);
    支出清單->setModel(lineModel);
    支出清單->setFont(FaceFont(MingLiU, 11.25));
    // Drawn in cells, so that the columns stay in line whatever the glyph widths of the face.
    支出清單->setItemDelegate(new CellLineDelegate(支出清單));
    SetColour(支出清單, QPalette::Base, QColor(212, 255, 212));
    SetColour(支出清單, QPalette::Text, QColor(0, 122, 185));

    花費共計 = new QLabel(QStringLiteral("合計 : "), this);
    花費共計->setObjectName(QStringLiteral("花費共計"));
    花費共計->setFont(FaceFont(PMingLiU, 12, true));
    花費共計->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetColour(花費共計, QPalette::WindowText, QColor(128, 0, 0));
    花費共計->move(TwipsPoint(7320, 7440));
    花費共計->adjustSize();
}

void MonthListFrame::showNoneFound(const QString& yearText, const QString& monthText) {
    // The month shown before is let go with its lines.
    table = MonthLines();
    lineModel->showText({EntryRules::NoneFoundLine(yearText, monthText)});
    setTitle(QStringLiteral("支出清單"));
    // The total of the month shown before would stand under a month that has no lines.
    setTotal(EntryRules::TotalCaption(Currency()));
}

void MonthListFrame::setRead(MonthLines read, const QString& yearText, const QString& monthText,
                             const FileStamp& readStamp) {
    m_read = std::move(read);
    m_readStamp = readStamp;
    m_readYear = yearText;
    m_readMonth = monthText;
}

void MonthListFrame::layOut() {
    table = std::move(m_read);
    m_read = MonthLines();
    shownYear = m_readYear;
    shownMonth = m_readMonth;
    stamp = m_readStamp;
    const MonthLines::Layout layout = table.layOut();
    // After a change in place the list shows these lines already: the view does not go over every line again.
    if (!lineModel->shows(table, layout))
        lineModel->showMonth(table, layout);
    setTotal(EntryRules::TotalCaption(table.total()));
    setTitle(EntryRules::ListFrameCaption(shownYear, shownMonth));
}

template <typename Change> void MonthListFrame::changeShown(Change&& change, const FileStamp& left) {
    lineModel->changeMonth(table, std::forward<Change>(change));
    stamp = left;
    setTotal(EntryRules::TotalCaption(table.total()));
}

bool MonthListFrame::removeShownRecord(int row, const FileStamp& left) {
    if (!lineModel->showsMonth() || !table.canRemoveRecord(row))
        return false;
    changeShown([row](MonthLines& month) { month.removeRecord(row); }, left);
    return true;
}

bool MonthListFrame::appendShown(QByteArrayView before, QByteArrayView after, const FileStamp& left) {
    if (!lineModel->showsMonth() || !table.canAppendWritten(before, after))
        return false;
    changeShown([before, after](MonthLines& month) { month.appendWritten(before, after); }, left);
    return true;
}

int MonthListFrame::position() const {
    const QModelIndexList selected = 支出清單->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int MonthListFrame::lineCount() const {
    return lineModel->rowCount();
}

QStringList MonthListFrame::lines() const {
    return lineModel->lines();
}

void MonthListFrame::swapLines(int first, int second) {
    lineModel->swapLines(first, second);
}

void MonthListFrame::setTotal(const QString& caption) {
    花費共計->setText(caption);
    placeTotal();
}

void MonthListFrame::placeTotal() {
    // Sized to its text and kept against the right edge, so that a longer total grows to the left.
    花費共計->adjustSize();
    花費共計->move(width() - 花費共計->width() - Twips(120), 花費共計->y());
}

void MonthListFrame::fit(int windowWidthTwips, int windowHeightTwips) {
    const int frameWidth = windowWidthTwips - (3240 + 120);
    const int frameHeight = windowHeightTwips - (480 + 120);
    resize(Twips(frameWidth), Twips(frameHeight));
    const int labelHeight = PixelsToTwips(花費共計->height());
    支出清單->resize(Twips(frameWidth - (120 + 120)), Twips(frameHeight - (300 + 120 + labelHeight)));
    花費共計->move(width() - 花費共計->width() - Twips(120), Twips(frameHeight - (labelHeight + 90)));
}

void MonthListFrame::useShortScreen() {
    支出清單->resize(支出清單->width(), Twips(7275));
    花費共計->move(花費共計->x(), Twips(7560));
    resize(width(), Twips(7935));
}

// The entry window's side of the month list: reading and laying out the month, selecting a line, and modifying,
// deleting and moving lines. Every write goes to the month the list shows, whatever the date boxes show now.
void A_1::讀取檔案_Timer() {
    讀取檔案.stop();
    列印->setEnabled(false);
    支出內容->clear();
    開支選項->分類內容->clear();
    支出金額->clear();
    備註內容->clear();
    支出顯示->支出清單->clearSelection();
    開支選項->分類清單->clearSelection();
    for (QWidget* button : std::initializer_list<QWidget*>{儲存, 刪除, 修改, 修上, 修下})
        button->setEnabled(false);
    數字框->hideKeypad();
    putBackTypedText();

    const QString year = 年->currentText();
    const QString month = 月->currentText();
    m_readPath = m_store.MonthFilePath(year, month);
    if (!m_store.MonthFileExists(year, month)) {
        m_readStamp = FileStamp::of(m_readPath, {});
        支出顯示->showNoneFound(year, month);
        m_undecodableNotice.forget();
        watchShownFiles();
        return;
    }
    MonthLines table;
    FileError error;
    if (std::optional<WrittenMonth> written = std::exchange(m_written, std::nullopt);
        written && written->path == m_readPath && written->left.stillStands(m_readPath)) {
        table = std::move(written->month);
        m_readStamp = written->left;
    } else {
        ReadMonthLines(m_store, year, month, table, &error, &m_readStamp);
    }
    watchShownFiles();
    if (error)
        m_ctx.box().tell(QString(), QStringLiteral("無法讀取支出記錄檔。\n") + error.message, MessageIcon::Critical);
    m_undecodableNotice.afterReading(m_ctx.box(), year, month, table.undecodable());
    支出顯示->setRead(std::move(table), year, month, m_readStamp);
    自動排列.start();
}

void A_1::自動排列_Timer() {
    自動排列.stop();
    支出顯示->layOut();
    列印->setEnabled(true);
    reselectAfterReading();
}

void A_1::支出清單_Click() {
    for (QWidget* button : std::initializer_list<QWidget*>{修改, 刪除, 修上, 修下})
        button->setEnabled(false);
    數字框->hideKeypad();
    const int position = 支出顯示->position();
    const int lines = 支出顯示->lineCount();
    const int row = RowOfPosition(lines, position);
    if (position > 0 && row >= 0 && row < 支出顯示->table.recordCount()) {
        if (!功能選擇[1]->isChecked())
            功能選擇[1]->setChecked(true);
        setEntryFramesEnabled(true);
        修改->setEnabled(true);
        刪除->setEnabled(true);
        enableLineMoves();
        支出顯示->selectedRecord = row;
        const MonthTable::Row cells = 支出顯示->table.row(row);
        SetDateText(日, cells[0]);
        SetWholeText(支出內容, cells[2]);
        SetWholeText(開支選項->分類內容, cells[1]);
        SetWholeText(支出金額, cells[3]);
        SetWholeText(備註內容, cells[4]);
        UpdateSaveButtons();
    } else if (功能選擇[1]->isChecked()) {
        setEntryFramesEnabled(false);
    }
}

void A_1::enableLineMoves() {
    const int position = 支出顯示->position();
    修上->setEnabled(EntryRules::CanMoveUp(position));
    修下->setEnabled(EntryRules::CanMoveDown(position, 支出顯示->lineCount()));
}

void A_1::修改_Click() {
    MonthLines& table = 支出顯示->table;
    const int row = 支出顯示->selectedRecord;
    if (!支出顯示->recordLineSelected() || row < 0 || row >= table.recordCount())
        return;
    const MonthTable::Row old = table.row(row);
    const std::array<QString, 5> oldValues = {old[0], old[1], old[2], old[3], old[4]};
    const std::array<QString, 5> newValues = {日->currentText(), 開支選項->分類內容->text(), 支出內容->text(),
                                              支出金額->text(), 備註內容->text()};
    // The boxes hold a record as read, also from a month saved by another editor; nothing of it is dropped unseen.
    if (const QString unstorable = EntryRules::UnstorableCharacters(newValues); !unstorable.isEmpty()) {
        m_ctx.box().tell(QString(), EntryRules::UnstorableMessage(QStringLiteral("這筆修改沒有存檔"), unstorable),
                         MessageIcon::Critical);
        return;
    }
    // Taken before the question: the table is what the file held when the line was picked.
    FileEdit edit;
    edit.expected = 支出顯示->stamp;
    const QString stepName = QStringLiteral("修改 %1 %2").arg(old[0], old[2]);
    if (!m_ctx.box().askYesNo(QStringLiteral("修改資料"), EntryRules::ModifyConfirmation(oldValues, newValues),
                              MessageIcon::Exclamation))
        return;
    QList<ExpenseRecord> changed = EntryRules::RecordsOf(table);
    ExpenseRecord& record = changed[row];
    for (auto [field, value] : {std::pair{&record.day, 0},
                                {&record.category, 1},
                                {&record.content, 2},
                                {&record.amount, 3},
                                {&record.remark, 4}})
        *field = newValues[size_t(value)];
    if (const FileError error = m_store.RewriteMonth(支出顯示->shownYear, 支出顯示->shownMonth, changed, &edit)) {
        tellWriteFailure(QStringLiteral("這筆修改沒有存檔"), error.message);
        afterRefusedWrite(error);
        return;
    }
    monthWritten(stepName, edit);
    FillMonthLines(changed, table);
    讀取檔案.start();
}

void A_1::刪除_Click() {
    const MonthLines& table = 支出顯示->table;
    const int row = 支出顯示->selectedRecord;
    if (!支出顯示->recordLineSelected() || row < 0 || row >= table.recordCount())
        return;
    FileEdit edit;
    edit.expected = 支出顯示->stamp;
    const QString stepName = QStringLiteral("刪除 %1 %2").arg(table.cell(row, 0), table.cell(row, 2));
    if (!m_ctx.box().askYesNo(QStringLiteral("刪除資料"), EntryRules::DeleteLineQuestion(table.cell(row, 2)),
                              MessageIcon::Exclamation))
        return;
    if (const FileError error = m_store.DeleteRecordAt(支出顯示->shownYear, 支出顯示->shownMonth, row, &edit)) {
        tellWriteFailure(QStringLiteral("這筆支出沒有刪除"), error.message);
        afterRefusedWrite(error);
        return;
    }
    monthWritten(stepName, edit);
    // The record leaves the month where it stands: a copy of 100,000 records would cost more than the rest.
    m_written.reset();
    if (支出顯示->removeShownRecord(row, edit.left))
        keepWritten(m_store.MonthFilePath(支出顯示->shownYear, 支出顯示->shownMonth), edit.left, 支出顯示->table);
    讀取檔案.start();
}

void A_1::修上_Click() {
    moveSelected(-1);
}

void A_1::修下_Click() {
    moveSelected(+1);
}

void A_1::moveSelected(int step) {
    const int position = 支出顯示->position();
    const int row = 支出顯示->selectedRecord;
    // The list shows the newest record first: a line that goes up trades places with the next record of the table.
    const int other = row - step;
    MonthLines& table = 支出顯示->table;
    // The title line never moves, and the top record line has nothing above it but the title.
    const bool movable =
        step < 0 ? EntryRules::CanMoveUp(position) : EntryRules::CanMoveDown(position, 支出顯示->lineCount());
    if (!movable || row < 0 || other < 0 || row >= table.recordCount() || other >= table.recordCount())
        return;
    m_moveName =
        QStringLiteral("%1 %2 %3")
            .arg(step < 0 ? QStringLiteral("上移") : QStringLiteral("下移"), table.cell(row, 0), table.cell(row, 2));
    支出顯示->swapLines(position, position + step);
    table.swapRecords(row, other);
    支出顯示->支出清單->setCurrentIndex(支出顯示->lineModel->index(position + step));
    修上->setEnabled(false);
    修下->setEnabled(false);
    儲存支出.start();
}

void A_1::儲存支出_Timer() {
    儲存支出.stop();
    const MonthLines& table = 支出顯示->table;
    FileEdit edit;
    edit.expected = 支出顯示->stamp;
    if (const FileError error =
            m_store.RewriteMonth(支出顯示->shownYear, 支出顯示->shownMonth, EntryRules::RecordsOf(table), &edit)) {
        tellWriteFailure(QStringLiteral("這次的移動沒有存檔"), error.message);
        // The list shows the order of the file again.
        讀取檔案.start();
        return;
    }
    monthWritten(m_moveName, edit);
    if (支出顯示->position() >= 0)
        enableLineMoves();
}
