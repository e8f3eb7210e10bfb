#include "month_list.h"

#include "cell_text.h"
#include "entry_rules.h"
#include "fonts.h"
#include "list_text.h"
#include "twips.h"
#include "window_frame.h"

#include <QLabel>
#include <QListWidget>

MonthListFrame::MonthListFrame(QWidget* parent) : FrameBox(QStringLiteral("支出清單"), parent, Style::Blue) {
    setObjectName(QStringLiteral("支出顯示"));
    setFont(FaceFont(PMingLiU, 11.25));
    setGeometry(TwipsRect(3240, 480, 8295, 7815));

    支出清單 = new QListWidget(this);
    支出清單->setObjectName(QStringLiteral("支出清單"));
    支出清單->setGeometry(TwipsRect(120, 300, 8055, 7035));
    支出清單->setSelectionMode(QAbstractItemView::SingleSelection);
    支出清單->setUniformItemSizes(true);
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

void MonthListFrame::ShowNoneFound(const QString& yearText, const QString& monthText) {
    支出清單->clear();
    支出清單->addItem(EntryRules::NoneFoundLine(yearText, monthText));
    setTitle(QStringLiteral("支出清單"));
    // The total of the month shown before would stand under a month that has no lines.
    SetTotal(EntryRules::TotalCaption(Currency()));
}

void MonthListFrame::SetRead(MonthTable read, const QString& yearText, const QString& monthText) {
    m_read = std::move(read);
    m_readYear = yearText;
    m_readMonth = monthText;
}

void MonthListFrame::LayOut() {
    table = std::move(m_read);
    m_read = MonthTable();
    shownYear = m_readYear;
    shownMonth = m_readMonth;
    if (table.rows.isEmpty())
        table.rows.append(MonthTable::TitleRow());
    const AlignedLines aligned = AlignColumns(table, table.recordCount);
    支出清單->clear();
    支出清單->addItems(aligned.lines);
    SetTotal(EntryRules::TotalCaption(EntryRules::MonthTotal(table)));
    setTitle(EntryRules::ListFrameCaption(shownYear, shownMonth));
}

int MonthListFrame::Position() const {
    const auto selected = 支出清單->selectedItems();
    return selected.isEmpty() ? -1 : 支出清單->row(selected.first());
}

int MonthListFrame::LineCount() const { return 支出清單->count(); }

QStringList MonthListFrame::Lines() const { return ListLines(支出清單); }

void MonthListFrame::SwapLines(int first, int second) {
    QListWidgetItem* a = 支出清單->item(first);
    QListWidgetItem* b = 支出清單->item(second);
    if (!a || !b)
        return;
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
}

void MonthListFrame::SetTotal(const QString& caption) {
    花費共計->setText(caption);
    PlaceTotal();
}

void MonthListFrame::PlaceTotal() {
    // Sized to its text and kept against the right edge, so that a longer total grows to the left.
    花費共計->adjustSize();
    花費共計->move(width() - 花費共計->width() - Twips(120), 花費共計->y());
}

void MonthListFrame::Fit(int windowWidthTwips, int windowHeightTwips) {
    const int frameWidth = windowWidthTwips - (3240 + 120);
    const int frameHeight = windowHeightTwips - (480 + 120);
    resize(Twips(frameWidth), Twips(frameHeight));
    const int labelHeight = PixelsToTwips(花費共計->height());
    支出清單->resize(Twips(frameWidth - (120 + 120)), Twips(frameHeight - (300 + 120 + labelHeight)));
    花費共計->move(width() - 花費共計->width() - Twips(120), Twips(frameHeight - (labelHeight + 90)));
}

void MonthListFrame::UseShortScreen() {
    支出清單->resize(支出清單->width(), Twips(7275));
    花費共計->move(花費共計->x(), Twips(7560));
    resize(width(), Twips(7935));
}
