/*
 * Offers earlier descriptions for the entry form's category in a small box of one or two lists,
 * and hands a double-clicked one back through a callback. A click arrives at contentClicked(),
 * which shows the box at once or starts a timer; one timer reads the history table, and the other
 * filters it by category, fills the lists and sizes the box. Two values steer this: m_historyMark
 * says whether the table must be read ("0") or is loaded ("1"), and m_builtFor holds the category
 * the lists were filled for, or nothing.
 */
#include "history_box.h"

#include "app_context.h"
#include "fonts.h"
#include "kept_drawing.h"
#include "record_store.h"
#include "twips.h"
#include "window_frame.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>

namespace {
const QColor BoxBackground(212, 227, 255);
const QColor ListBackground(255, 198, 107);
const QColor OuterOutline(0, 48, 166);
const QColor InnerOutline(128, 128, 255);
// One line of a list in twips: the heights of the lists allow 195 for each item.
constexpr int ItemHeightTwips = 195;

// Lines as tall as the heights of the lists allow, whatever the font's own line spacing. The CJK faces draw their
// characters about as tall as the point size, which would leave no room between two lines of 195 twips: the text is
// drawn a little smaller where needed, so that the characters of neighbouring lines never touch.
class HistoryItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), Twips(ItemHeightTwips)};
    }
    // The style draws the line without its text, so background and selection look as usual; the
    // text then goes on top in the fitted font.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem look(option);
        initStyleOption(&look, index);
        const QString text = look.text;
        look.text.clear();
        const QWidget* widget = look.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);

        const QFont font = fittingFont(look.font, look.rect.height());
        const QFontMetrics metrics(font);
        const QRect ink = metrics.tightBoundingRect(QStringLiteral("國"));
        const int baseline = look.rect.top() + (look.rect.height() - ink.height()) / 2 - ink.top();
        painter->save();
        painter->setFont(font);
        painter->setPen(
            look.palette.color(look.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setClipRect(look.rect);
        painter->drawText(QPoint(look.rect.left() + 3, baseline), text);
        painter->restore();
    }

private:
    // The list's font, or a smaller size of it whose characters leave a pixel free above and below in the line.
    QFont fittingFont(const QFont& font, int lineHeight) const {
        // Painting asks for this font for every line drawn, so the last result is kept until the
        // font or the line height changes.
        if (m_fitted && m_fittedFor == font && m_fittedHeight == lineHeight)
            return *m_fitted;
        QFont fitted = font;
        const int room = std::max(lineHeight - 2, 4);
        // QFont::pixelSize() is -1 for a font set in points, so the starting size comes from
        // QFontInfo. A font that already fits is returned unchanged; the shrinking ends at 6
        // pixels even if the ink is still too tall, and the clip in paint() then cuts it.
        int pixels = QFontInfo(font).pixelSize();
        while (pixels > 6 && QFontMetrics(fitted).tightBoundingRect(QStringLiteral("國")).height() > room)
            fitted.setPixelSize(--pixels);
        m_fitted = fitted;
        m_fittedFor = font;
        m_fittedHeight = lineHeight;
        return fitted;
    }
    // Mutable because paint() is const and still has to fill this cache.
    mutable std::optional<QFont> m_fitted;
    mutable QFont m_fittedFor;
    mutable int m_fittedHeight = 0;
};
} // namespace

// The year and category are callbacks, so each step asks for the values current when it runs. The
// box starts hidden.
HistoryBox::HistoryBox(AppContext& ctx, std::function<QString()> yearText, std::function<QString()> categoryText,
                       std::function<void(const QString&)> setContent, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_yearText(std::move(yearText)), m_categoryText(std::move(categoryText)),
      m_setContent(std::move(setContent)) {
    setObjectName(QStringLiteral("歷史清單框"));
    setGeometry(TwipsRect(HistoryBoxLeft, 4440, 3495, 1080));
    buildControls();
    hide();
}

void HistoryBox::buildControls() {
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, BoxBackground);

    // Starting places only: each build that finds descriptions places the lists anew.
    const std::array<QRect, 2> places{TwipsRect(120, 120, 1605, 840), TwipsRect(1800, 120, 1515, 840)};
    for (int i = 0; i < 2; ++i) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("歷史清單(%1)").arg(i));
        list->setGeometry(places.at(size_t(i)));
        list->setFont(FaceFont(PMingLiU, 9.75));
        SetColour(list, QPalette::Base, ListBackground);
        SetColour(list, QPalette::Text, Qt::black);
        list->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        list->setItemDelegate(new HistoryItemDelegate(list));
        list->setUniformItemSizes(true);
        list->setSpacing(0);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(list, &QListWidget::itemDoubleClicked, this, &HistoryBox::歷史清單_DblClick);
        歷史清單.at(size_t(i)) = list;
    }
    歷史清單[1]->hide();
    m_drawing = new KeptDrawing(this);

    // Each handler stops its own timer first, so one start leads to one run.
    SetUpStep(讀取歷史檔案, QStringLiteral("讀取歷史檔案"), ReadInterval, this, &HistoryBox::讀取歷史檔案_Timer);
    SetUpStep(排列歷史清單, QStringLiteral("排列歷史清單"), BuildInterval, this, &HistoryBox::排列歷史清單_Timer);
}

// The checks are independent. After markStale(), a click with the same category starts a new
// reading and meanwhile shows the lists already built; with another category the box waits for the
// build.
void HistoryBox::contentClicked() {
    raise();
    const QString category = m_categoryText();
    if (m_historyMark == QStringLiteral("0"))
        讀取歷史檔案.start();
    if (m_historyMark == QStringLiteral("1") && m_builtFor != category)
        排列歷史清單.start();
    if (m_builtFor == category)
        show();
}

// Table and lists stay as they are until the next click starts a reading.
void HistoryBox::markStale() {
    m_historyMark = QStringLiteral("0");
}

void HistoryBox::讀取歷史檔案_Timer() {
    讀取歷史檔案.stop();
    const RecordStore store(m_ctx.programFolder);
    m_table = ReadHistoryTable(store, m_yearText());
    // With an empty table the mark stays "0", so the next click tries the reading again.
    if (!m_table.isEmpty()) {
        m_historyMark = QStringLiteral("1");
        排列歷史清單.start();
    }
}

void HistoryBox::排列歷史清單_Timer() {
    排列歷史清單.stop();
    for (QListWidget* list : 歷史清單)
        list->clear();
    歷史清單[1]->hide();

    // Asked again here, as the category may have changed since the click that started the timer.
    const QString category = m_categoryText();
    const QStringList descriptions = HistoryDescriptions(m_table, category);
    if (descriptions.isEmpty()) {
        // With no category recorded, the next click builds again instead of showing empty lists.
        m_builtFor.reset();
        // An empty box is no offer: take away one still shown for an earlier category.
        hide();
        return;
    }
    m_builtFor = category;

    raise();
    show();
    const HistoryColumns columns = SplitHistory(descriptions);
    歷史清單[0]->addItems(columns.left);
    歷史清單[1]->addItems(columns.right);

    // The layout is reckoned in twips, so pixel heights are converted on the way in and the
    // resulting rectangles on the way out.
    const HistoryLayout layout = LayoutHistory(
        int(columns.left.size()), widestItemTwips(columns.left), int(columns.right.size()),
        widestItemTwips(columns.right), PixelsToTwips(歷史清單[0]->height()), PixelsToTwips(歷史清單[1]->height()));
    歷史清單[0]->setGeometry(TwipsRect(layout.left.x(), layout.left.y(), layout.left.width(), layout.left.height()));
    if (!columns.right.isEmpty()) {
        歷史清單[1]->setGeometry(
            TwipsRect(layout.right.x(), layout.right.y(), layout.right.width(), layout.right.height()));
        歷史清單[1]->show();
    }
    setGeometry(TwipsRect(layout.box.x(), layout.box.y(), layout.box.width(), layout.box.height()));
    m_drawing->drawFrame({{0, OuterOutline}, {15, InnerOutline}});
}

// Measures at the list's full font size, before any shrinking by the delegate. The first list's
// font serves for both, since buildControls() gives them the same one; an empty column yields a
// width of 0.
int HistoryBox::widestItemTwips(const QStringList& items) const {
    const QFontMetrics metrics(歷史清單[0]->font());
    int widest = 0;
    for (const QString& item : items)
        widest = std::max(widest, metrics.horizontalAdvance(item));
    return PixelsToTwips(widest);
}

void HistoryBox::歷史清單_DblClick(QListWidgetItem* item) {
    if (!item)
        return;
    m_setContent(item->text());
    // The lists stay filled, so another click with the same category can show them at once.
    hide();
}
