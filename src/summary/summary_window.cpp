#include "summary_window.h"

#include "accessible.h"
#include "app_context.h"
#include "fonts.h"
#include "summary_table.h"
#include "svg.h"
#include "twips.h"
#include "window_frame.h"
#include "year_grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

constexpr int ClientWidth = 15360;
constexpr int ClientHeight = 11520;
constexpr int TablePanelTop = 720;
const QString LeavePicture = QStringLiteral(":/summary/leave.svg");

} // namespace

總和::總和(AppContext& ctx, SummaryState& state, std::function<void()> showMenu, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_state(state), m_showMenu(std::move(showMenu)),
      m_store(ctx.programFolder, *ctx.fileFaults) {
    buildControls();
    fillYearList();
    connectControls();
}

void 總和::buildControls() {
    setObjectName(QStringLiteral("總和"));
    setWindowTitle(m_ctx.programTitle);
    // No border, no title bar, no task-bar button.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    setFixedSize(TwipsSize(ClientWidth, ClientHeight));

    Label1 = new QLabel(QStringLiteral("請選擇要查詢哪年的資料"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(FaceFont(PMingLiU, 12));
    SetColour(Label1, QPalette::WindowText, QColor(0, 0, 192));
    Label1->move(TwipsPoint(240, 240));
    Label1->adjustSize();
    // As wide as its text, as high as its place: the face's tall line would push the caption below the box beside it.
    Label1->resize(Label1->width(), Twips(240));

    // Short, so that it stays in sight on a screen of 800 pixels; the whole sentence is its tip.
    未列種類說明 = new QLabel(QStringLiteral("灰色：已不在種類清單的種類"), this);
    未列種類說明->setObjectName(QStringLiteral("未列種類說明"));
    未列種類說明->setFont(FaceFont(PMingLiU, 9.75));
    SetColour(未列種類說明, QPalette::WindowText, SummaryTable::UnlistedTextColour);
    未列種類說明->setToolTip(UnlistedNote());
    未列種類說明->move(TwipsPoint(9240, 240));
    未列種類說明->adjustSize();
    未列種類說明->hide();

    查詢年 = new QComboBox(this);
    查詢年->setObjectName(QStringLiteral("查詢年"));
    // The combo box chooses the entry that matches typed text when editing ends (Enter, leaving the field); that
    // is typing, not a choice. The flag is raised before the box reacts to the end of editing and lowered after.
    auto* edit = new QLineEdit;
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_editingEnds = true; });
    查詢年->setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_editingEnds = false; });
    // Typed text is never added to the list, and never completed into an entry.
    查詢年->setInsertPolicy(QComboBox::NoInsert);
    查詢年->setCompleter(nullptr);
    查詢年->setFont(FaceFont(PMingLiU, 9.75));
    查詢年->setGeometry(TwipsRect(3000, 210, 975, 315));
    for (QWidget* part : {static_cast<QWidget*>(查詢年), static_cast<QWidget*>(查詢年->lineEdit())}) {
        SetColour(part, QPalette::Base, QColor(255, 255, 128));
        SetColour(part, QPalette::Button, QColor(255, 255, 128));
    }
    // A narrower arrow than the platform's, so that a year text such as 「2026年」 fits the field whole. The arrow's
    // width alone only paints narrower: the field keeps the platform's width unless the box has padding of its own.
    查詢年->setStyleSheet(
        QStringLiteral("QComboBox { padding: 0px 0px 0px 2px; } QComboBox::drop-down { width: 13px; }"));

    離開 = new QPushButton(this);
    離開->setObjectName(QStringLiteral("離開"));
    離開->setGeometry(TwipsRect(4080, 120, 1455, 495));
    const QSize pictureSize(78, 27);
    離開->setIcon(QIcon(SvgPixmap(LeavePicture, pictureSize)));
    離開->setIconSize(pictureSize);
    離開->setToolTip(QStringLiteral("離開"));

    // The table scrolls when it is taller (or wider) than the window, so that the total row can always be reached.
    總合資料捲動 = new QScrollArea(this);
    總合資料捲動->setObjectName(QStringLiteral("總合資料捲動"));
    總合資料捲動->setFrameShape(QFrame::NoFrame);
    總合資料捲動->setWidgetResizable(false);
    總合資料捲動->setGeometry(TwipsRect(0, TablePanelTop, ClientWidth, ClientHeight - TablePanelTop));
    總合資料 = new SummaryTable;
    總合資料捲動->setWidget(總合資料);
    總合資料捲動->viewport()->setAutoFillBackground(false);
    總合資料->setAutoFillBackground(false);

    for (QTimer** step : {&查詢檔案, &自動排版, &寫入開支資料, &自動排框})
        *step = new QTimer(this);
    SetUpStep(*查詢檔案, QStringLiteral("查詢檔案"), FileSearchInterval, this, &總和::查詢檔案_Timer);
    SetUpStep(*自動排版, QStringLiteral("自動排版"), StepInterval, this, &總和::自動排版_Timer);
    SetUpStep(*寫入開支資料, QStringLiteral("寫入開支資料"), StepInterval, this, &總和::寫入開支資料_Timer);
    SetUpStep(*自動排框, QStringLiteral("自動排框"), StepInterval, this, &總和::自動排框_Timer);
    buildTools();
    PlaceOnScreen(this, 總合資料捲動);
}

void 總和::fillYearList() {
    // Newest year first, 2006 last; a clock before 2006 gives an empty list.
    QStringList years;
    for (int year = m_ctx.today().year(); year >= FirstYear; --year)
        years.append(YearText(year));
    查詢年->addItems(years);
    查詢年->setCurrentIndex(-1);
    查詢年->setEditText(QStringLiteral("年"));
}

void 總和::connectControls() {
    connect(查詢年, &QComboBox::editTextChanged, this, &總和::查詢年_Change);
    connect(查詢年, &QComboBox::activated, this, [this] {
        if (!m_editingEnds)
            查詢年_Click();
    });
    connect(離開, &QPushButton::clicked, this, &總和::離開_Click);
    connectTools();

    NameControlsForReader(this, {{u"查詢年", Label1->text()}, {u"離開", u"離開"}, {u"總合資料捲動", u"總和資料"}});
}

void 總和::查詢年_Change(const QString& text) {
    if (text.isEmpty())
        查詢年->setEditText(YearText(m_ctx.today().year()));
}

void 總和::查詢年_Click() {
    // A new choice replaces a query still under way: its remaining steps would mix two years.
    stopPendingSteps();
    forgetSums();
    m_queryYear = 查詢年->currentText();
    const bool anyMonth = !FindYearMonths(m_store, m_queryYear).isEmpty();
    if (anyMonth)
        查詢檔案->start();
    else
        m_ctx.box().tell(QStringLiteral("錯誤提示"),
                         QStringLiteral("查無 ") + m_queryYear + QStringLiteral("份支出記錄"), MessageIcon::Critical);
    總合資料->resetValues();
}

void 總和::查詢檔案_Timer() {
    查詢檔案->stop();
    m_state.yearMonths = FindYearMonths(m_store, m_queryYear);
    if (m_state.yearMonths.isEmpty())
        return;
    m_state.lastMonth = m_state.yearMonths.last();
    自動排版->start();
}

void 總和::自動排版_Timer() {
    自動排版->stop();
    FileError error;
    if (!NameRows(m_store, m_state, &error)) {
        showReadError(error);
        return;
    }
    m_totalRow = m_state.totalRow;
    總合資料->setRowNames(m_state.categoryNames, m_totalRow);
    總合資料->setUnlistedFrom(m_totalRow);
    總合資料->showNameColumn(m_totalRow);
    總合資料->showMonthCells(m_totalRow, m_state.lastMonth);
    寫入開支資料->start();
}

void 總和::寫入開支資料_Timer() {
    寫入開支資料->stop();
    const int categoryRows = std::max(0, m_state.totalRow - 1);
    const QStringList names = m_state.categoryNames.mid(0, categoryRows);
    YearTotals totals;
    FileError error;
    if (!SumYear(m_store, m_queryYear, m_state.yearMonths, m_state.lastMonth, names, &totals, &error)) {
        showReadError(error);
        return;
    }
    if (!totals.unlisted.isEmpty()) {
        // Categories of the records that the category file no longer names get rows of their own below the
        // listed ones, so that the total row counts every record of the year.
        m_totalRow = int(names.size() + totals.unlisted.size()) + 1;
        總合資料->setRowNames(names + totals.unlisted, m_totalRow);
        總合資料->setUnlistedFrom(int(names.size()) + 1);
        總合資料->showNameColumn(m_totalRow);
        總合資料->showMonthCells(m_totalRow, m_state.lastMonth);
    }
    未列種類說明->setVisible(!totals.unlisted.isEmpty());
    總合資料->setSums(totals, m_totalRow);
    keepSums(names, totals);
    自動排框->start();
}

void 總和::自動排框_Timer() {
    自動排框->stop();
    總合資料->placeMonthColumns(m_totalRow, m_state.monthColumnWidth);
}

void 總和::離開_Click() {
    stopPendingSteps();
    m_showMenu();
    close();
}

void 總和::stopPendingSteps() {
    for (QTimer* step : {查詢檔案, 自動排版, 寫入開支資料, 自動排框})
        step->stop();
}

void 總和::showReadError(const FileError& error) {
    // The query ends here; the table keeps what it shows and the window stays usable.
    const QString reason =
        error.message.isEmpty() ? QStringLiteral("無法讀取檔案「%1」。").arg(error.path) : error.message;
    const QString text = reason + QStringLiteral("查詢沒有完成。");
    m_ctx.box().tell(QStringLiteral("錯誤提示"), text, MessageIcon::Critical);
}
