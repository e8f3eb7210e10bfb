#include "history_box.h"

#include "app_context.h"
#include "fonts.h"
#include "kept_drawing.h"
#include "record_store.h"
#include "twips.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPalette>
#include <QStyledItemDelegate>

namespace {
const QColor BoxBackground(212, 227, 255);
const QColor ListBackground(255, 198, 107);
const QColor OuterOutline(0, 48, 166);
const QColor InnerOutline(128, 128, 255);
// One line of a list in twips: the heights of the lists allow 195 for each item.
constexpr int ItemHeightTwips = 195;

// Lines as tall as the heights of the lists allow, whatever the font's own line spacing.
class HistoryItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), Twips(ItemHeightTwips)};
    }
};
} // namespace

HistoryBox::HistoryBox(AppContext& ctx, std::function<QString()> yearText, std::function<QString()> categoryText,
                       std::function<void(const QString&)> setContent, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_yearText(std::move(yearText)), m_categoryText(std::move(categoryText)),
      m_setContent(std::move(setContent)) {
    setObjectName(QStringLiteral("歷史清單框"));
    setGeometry(TwipsRect(HistoryBoxLeft, 4440, 3495, 1080));
    BuildControls();
    hide();
}

void HistoryBox::BuildControls() {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, BoxBackground);
    setPalette(pal);

    const std::array<QRect, 2> places{TwipsRect(120, 120, 1605, 840), TwipsRect(1800, 120, 1515, 840)};
    for (int i = 0; i < 2; ++i) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("歷史清單(%1)").arg(i));
        list->setGeometry(places.at(size_t(i)));
        list->setFont(FaceFont(PMingLiU, 9.75));
        QPalette lp = list->palette();
        lp.setColor(QPalette::Base, ListBackground);
        lp.setColor(QPalette::Text, Qt::black);
        list->setPalette(lp);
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

    讀取歷史檔案.setObjectName(QStringLiteral("讀取歷史檔案"));
    讀取歷史檔案.setSingleShot(true);
    讀取歷史檔案.setInterval(ReadInterval);
    connect(&讀取歷史檔案, &QTimer::timeout, this, &HistoryBox::讀取歷史檔案_Timer);
    排列歷史清單.setObjectName(QStringLiteral("排列歷史清單"));
    排列歷史清單.setSingleShot(true);
    排列歷史清單.setInterval(BuildInterval);
    connect(&排列歷史清單, &QTimer::timeout, this, &HistoryBox::排列歷史清單_Timer);
}

void HistoryBox::ContentClicked() {
    raise();
    const QString category = m_categoryText();
    if (m_historyMark == QStringLiteral("0"))
        讀取歷史檔案.start();
    if (m_historyMark == QStringLiteral("1") && m_builtFor != category)
        排列歷史清單.start();
    if (m_builtFor == category)
        show();
}

void HistoryBox::MarkStale() { m_historyMark = QStringLiteral("0"); }

void HistoryBox::讀取歷史檔案_Timer() {
    讀取歷史檔案.stop();
    const RecordStore store(m_ctx.programFolder);
    m_table = ReadHistoryTable(store, m_yearText());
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

    const QString category = m_categoryText();
    const QStringList descriptions = HistoryDescriptions(m_table, category);
    if (descriptions.isEmpty()) {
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

    const HistoryLayout layout =
        LayoutHistory(int(columns.left.size()), WidestItemTwips(columns.left), int(columns.right.size()),
                      WidestItemTwips(columns.right), PixelsToTwips(歷史清單[0]->height()),
                      PixelsToTwips(歷史清單[1]->height()));
    歷史清單[0]->setGeometry(TwipsRect(layout.left.x(), layout.left.y(), layout.left.width(), layout.left.height()));
    if (!columns.right.isEmpty()) {
        歷史清單[1]->setGeometry(
            TwipsRect(layout.right.x(), layout.right.y(), layout.right.width(), layout.right.height()));
        歷史清單[1]->show();
    }
    setGeometry(TwipsRect(layout.box.x(), layout.box.y(), layout.box.width(), layout.box.height()));
    m_drawing->drawFrame({{0, OuterOutline}, {15, InnerOutline}});
}

int HistoryBox::WidestItemTwips(const QStringList& items) const {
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
    hide();
}
