/*
 * Builds the expense entry window and carries what is typed into it to a month file and on to the
 * undo stack. The construction makes the controls, the timed steps and the connections in that
 * order, and loading comes last because it already sets off handlers. The two mode buttons decide
 * which frames and buttons can be used, and changes to the amount or content text lead to one
 * check that enables saving or modifying. A save or an invoice import writes through the store,
 * pushes an undo step for what was written, and then starts the step that reads the month again.
 * The date boxes name the month to write to, while the list remembers the month it shows: the two
 * can differ, so a save compares their file paths before it touches the list.
 */
#include "entry_window.h"

#include "accessible.h"
#include "app_context.h"
#include "category_frame.h"
#include "entry_rules.h"
#include "entry_undo.h"
#include "entry_widgets.h"
#include "event_hook.h"
#include "filter_validator.h"
#include "fonts.h"
#include "frame_box.h"
#include "history_box.h"
#include "invoice_preview.h"
#include "kept_drawing.h"
#include "keypad.h"
#include "month_list.h"
#include "picture_button.h"
#include "print_panel.h"
#include "svg.h"
#include "twips.h"
#include "window_frame.h"
#include "window_strip.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

const QColor WindowColour(105, 200, 250);
// The same yellow as in DateBoxStyle below: the palette and the style sheet each name it, so
// change both together.
const QColor DateBoxColour(255, 255, 192);
const QColor InvalidAmountColour(255, 192, 192);
const QString DateBoxStyle = QStringLiteral(
    "QComboBox { background: rgb(255,255,192); border: 1px solid rgb(110,130,150); padding: 0px 0px 0px 2px; }"
    "QComboBox:disabled { background: rgb(236,236,220); color: rgb(120,120,120); }"
    "QComboBox::drop-down { width: 13px; border-left: 1px solid rgb(150,165,180); background: rgb(226,234,242); }"
    "QComboBox::down-arrow { image: url(:/entry/date_arrow.svg); width: 7px; height: 4px; }"
    "QComboBox QAbstractItemView { background: rgb(255,255,192); }");

// A frame of the window's blue look.
FrameBox* MakeFrame(const char16_t* name, const QString& caption, QWidget* parent) {
    auto* frame = new FrameBox(caption, parent, FrameBox::Style::Blue);
    frame->setObjectName(QString::fromUtf16(name));
    return frame;
}

// A centred box whose validator runs the given filter over its text and is deleted with the box. A
// maxLength of 0 or less sets no limit; the limit holds for typing only, since SetWholeText puts a
// text in whole.
QLineEdit* MakeBox(QWidget* parent, const char16_t* name, QRect place, int maxLength,
                   QString (*filter)(QStringView) = &EntryRules::SafeEntryText) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf16(name));
    box->setGeometry(place);
    box->setAlignment(Qt::AlignCenter);
    if (maxLength > 0)
        LimitTyping(box, maxLength);
    box->setValidator(new FilterValidator(filter, box));
    return box;
}

} // namespace

// The order matters. Load starts 讀取檔案 and checks a mode button, so the timers must be set up and
// the signals connected by then, and connectControls needs controls that exist. The date lists are
// filled in buildControls, before their change handlers are connected.
A_1::A_1(AppContext& ctx, std::function<void()> showMenu, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_showMenu(std::move(showMenu)), m_store(ctx.programFolder, *ctx.fileFaults) {
    setObjectName(QStringLiteral("A_1"));
    buildControls();
    buildTimers();
    connectControls();
    buildFileGuards();
    Load();
}

PrintPanelPlaces A_1::printPlaces() {
    return BorderedPrintPlaces(TwipsRect(3540, 720, 7695, 3495));
}

void A_1::buildControls() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(TwipsSize(11670, 8520));
    setFont(FaceFont(PMingLiU, 9.75));
    SetColour(this, QPalette::Window, WindowColour);
    setAutoFillBackground(true);

    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(i == 0 ? QStringLiteral("增加支出") : QStringLiteral("修改支出"), this);
        button->setObjectName(QStringLiteral("功能選擇(%1)").arg(i));
        button->setGeometry(TwipsRect(i == 0 ? 240 : 1680, 240, 1335, 615));
        // Exclusive among the buttons of one parent: checking one unchecks the other, so a change
        // of mode gives two toggled signals. connectControls acts only on the one that became
        // checked.
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setFont(FaceFont(PMingLiU, 12, true));
        SetColour(button, QPalette::ButtonText, i == 0 ? QColor(128, 0, 0) : QColor(0, 128, 0));
        功能選擇[size_t(i)] = button;
    }

    // The category frame made next gets callbacks that use 歷史清單框, 數字框 and 支出內容, none of which
    // exists yet. They capture the window and look the pointers up when called, so none of them
    // may run before buildControls is through.
    buildDateFrame();
    開支選項 = new CategoryFrame(m_store, m_ctx.box(),
                                 {[this] { UpdateSaveButtons(); }, [this] { 歷史清單框->hide(); },
                                  [this] { 數字框->hideKeypad(); }, [this] { 支出內容->setFocus(); },
                                  [this] {
                                      // A description already typed keeps the focus where it is;
                                      // only an empty box asks for it.
                                      if (支出內容->text().isEmpty())
                                          支出內容->setFocus();
                                  },
                                  [this](const QString& name) {
                                      return EntryRules::RecordsOfCategory(支出顯示->table, name);
                                  }},
                                 this);
    開支選項->hide();
    buildEntryFrames();
    支出顯示 = new MonthListFrame(this);
    支出顯示->hide();
    buildButtons();

    視窗功能 = new WindowStrip([this] { showMinimized(); },
                               [this] {
                                   if (isMaximized())
                                       showNormal();
                                   else
                                       showMaximized();
                                   視窗底圖排列();
                               },
                               [this] { 取消_Click(); }, this);
    視窗功能->move(Twips(10080), 0);

    // Comes after buildEntryFrames: the keypad is handed the two box pointers themselves, not a
    // function that looks them up later.
    數字框 = new Keypad(支出金額, 備註內容, this);
    歷史清單框 = new HistoryBox(
        m_ctx, [this] { return 年->currentText(); }, [this] { return 開支選項->分類內容->text(); },
        [this](const QString& text) { SetWholeText(支出內容, text); }, this);
    列印視窗 = new PrintPanel(
        m_ctx, printPlaces(), [this] { return 支出顯示->lines(); }, this);
    // Worked out when a name is asked for, from the month then in the date boxes: the month file's
    // name without its folder and without what follows the last dot.
    列印視窗->setPdfName(
        [this] { return QFileInfo(m_store.MonthFilePath(年->currentText(), 月->currentText())).completeBaseName(); });
    // Made after the controls, because resizeEvent lays the window out only once m_drawing is set.
    // A resize during the building thus cannot reach controls that are not there yet.
    m_drawing = new KeptDrawing(this);

    // Each call places its second control right after its first, so the chain has to be given from
    // front to back. It runs from the category name through the date, the category list and the
    // entry boxes to the save button and the month list.
    setTabOrder(開支選項->分類內容, 年);
    setTabOrder(年, 月);
    setTabOrder(月, 日);
    setTabOrder(日, 開支選項->分類清單);
    setTabOrder(開支選項->分類清單, 支出內容);
    setTabOrder(支出內容, 支出金額);
    setTabOrder(支出金額, 備註內容);
    setTabOrder(備註內容, 儲存);
    setTabOrder(儲存, 支出顯示->支出清單);

    NameControlsForReader(this, {{u"年", u"年"},
                                 {u"月", u"月"},
                                 {u"日", u"日"},
                                 {u"分類內容", u"新增種類名"},
                                 {u"分類清單", u"開支種類"},
                                 {u"支出內容", u"開支內容"},
                                 {u"支出金額", u"支出金額"},
                                 {u"備註內容", u"備註內容"},
                                 {u"支出清單", u"支出清單"},
                                 {u"修上", u"上移"},
                                 {u"修下", u"下移"},
                                 {u"上", u"種類上移"},
                                 {u"下", u"種類下移"},
                                 {u"歷史清單(0)", u"開支內容歷史"},
                                 {u"歷史清單(1)", u"開支內容歷史續"},
                                 {u"擴充1", u"擴充1"},
                                 {u"擴充2", u"擴充2"},
                                 {u"擴充3", u"擴充3"},
                                 {u"視窗按鈕(0)", u"縮小"},
                                 {u"視窗按鈕(1)", u"放大"},
                                 {u"關閉功能", u"關閉"}});
}

void A_1::buildDateFrame() {
    日期選項 = MakeFrame(u"日期選項", QStringLiteral("日期選項"), this);
    日期選項->setGeometry(TwipsRect(120, 960, 3015, 735));
    日期選項->hide();
    const auto dateBox = [this](const char16_t* name, QRect place) {
        auto* box = new QComboBox(日期選項);
        box->setObjectName(QString::fromUtf16(name));
        box->setEditable(true);
        // With NoInsert no text is ever added to the list by the box itself, and without a
        // completer no text is completed from it: the items stay those filled in below.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        box->setGeometry(place);
        box->setMaxVisibleItems(12);
        SetColour(box, QPalette::Base, DateBoxColour);
        // The boxes are as narrow as their longest text ("2026年"): a slim arrow, so that the whole text shows.
        box->setStyleSheet(DateBoxStyle);
        // The date is chosen from the lists only. An editable box takes the keys itself and hands them to its edit
        // field directly, past any filter there: a read-only field refuses every edit, whatever brings it (keys,
        // pasting, an input method, a drop), while the arrow keys, the open list and Tab work as ever.
        // A read-only field still takes an input method's text, so the box takes no input method at all. Enter
        // would take the text as a choice from the list and read the month.
        box->lineEdit()->setReadOnly(true);
        for (QWidget* part : {static_cast<QWidget*>(box), static_cast<QWidget*>(box->lineEdit())}) {
            part->setAttribute(Qt::WA_InputMethodEnabled, false);
            new EventHook(part,
                          [](QEvent* event) { return event->type() == QEvent::InputMethod || IsEnterKey(event); });
        }
        // Setting a text leaves the cursor at its end, which can scroll the start out of a box
        // this narrow. Moving it to 0 shows the text from its first character.
        connect(box, &QComboBox::editTextChanged, box, [box] { box->lineEdit()->setCursorPosition(0); });
        return box;
    };
    年 = dateBox(u"年", TwipsRect(200, 300, 975, 315));
    月 = dateBox(u"月", TwipsRect(1280, 300, 735, 315));
    日 = dateBox(u"日", TwipsRect(2120, 300, 735, 315));
    年->addItems(EntryRules::YearItems(m_ctx.today().year()));
    for (int month = 1; month <= 12; ++month)
        月->addItem(MonthText(month));
    // The list offers 31 days for each month; choosing another month does not refill it here.
    for (int day = 1; day <= 31; ++day)
        日->addItem(EntryRules::DayText(day));
}

// Content and remark take up to 50 typed characters through the default filter, the amount 10
// through its own. The frames stay hidden until a mode is chosen and showFrames brings them up.
void A_1::buildEntryFrames() {
    開支內容 = MakeFrame(u"開支內容", QStringLiteral("開支內容"), this);
    開支內容->setGeometry(TwipsRect(120, 5040, 3015, 615));
    支出內容 = MakeBox(開支內容, u"支出內容", TwipsRect(120, 230, 2775, 315), 50);
    支出內容->setFont(FaceFont(PMingLiU, 11.25));

    開支金額 = MakeFrame(u"開支金額", QStringLiteral("支出金額"), this);
    開支金額->setGeometry(TwipsRect(120, 5760, 3015, 735));
    支出金額 = MakeBox(開支金額, u"支出金額", TwipsRect(120, 240, 2775, 345), 10, &EntryRules::SafeAmountText);
    支出金額->setFont(FaceFont(PMingLiU, 12, true));
    SetColour(支出金額, QPalette::Text, QColor(128, 0, 0));
    // Taken after the text colour is set: 支出金額_Change starts from this palette each time, so the
    // dark red text stays and the colour of an invalid amount goes away by itself.
    m_amountPalette = 支出金額->palette();
    // On the frame's top line, right of its caption and above the box: the form has no free band beside the save
    // button (the gaps between the frames are 7 pixels, and a 600-pixel screen leaves nothing below the buttons).
    金額提示 = new QLabel(開支金額);
    金額提示->setObjectName(QStringLiteral("金額提示"));
    金額提示->setFont(FaceFont(PMingLiU, 9));
    金額提示->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetColour(金額提示, QPalette::WindowText, QColor(200, 0, 0));
    // The frame's line is not drawn through the words, as through no caption.
    SetColour(金額提示, QPalette::Window, WindowColour);
    金額提示->setAutoFillBackground(true);
    金額提示->setContentsMargins(3, 0, 3, 0);
    // With the height fixed, adjustSize in 支出金額_Change changes only the width. 225 twips are 15
    // pixels at 15 twips to the pixel, less than the 240 twips above the amount box, so the words
    // do not cover it.
    金額提示->setFixedHeight(Twips(225));
    金額提示->hide();

    備註輸入 = MakeFrame(u"備註輸入", QStringLiteral("備註內容"), this);
    備註輸入->setGeometry(TwipsRect(120, 6600, 3015, 615));
    備註內容 = MakeBox(備註輸入, u"備註內容", TwipsRect(120, 230, 2775, 315), 50);

    for (FrameBox* frame : {開支內容, 開支金額, 備註輸入})
        frame->hide();

    const auto hidden = [this](const char16_t* name, const QString& text) {
        auto* box = new QLineEdit(text, this);
        box->setObjectName(QString::fromUtf16(name));
        box->hide();
        return box;
    };
    // These hidden boxes carry the texts that 儲存_Click writes into reserved1, reserved2 and tag of
    // a new record. Changing a start text here changes what goes into the month file.
    擴充1 = hidden(u"擴充1", QStringLiteral("12"));
    擴充2 = hidden(u"擴充2", QStringLiteral("12"));
    擴充3 = hidden(u"擴充3", QStringLiteral("vx"));
}

void A_1::buildButtons() {
    const auto picture = [this](const char16_t* name, const QString& caption, QRect place, const char* svg) {
        auto* button = new PictureButton(this);
        button->setObjectName(QString::fromUtf16(name));
        button->setText(caption);
        button->setToolTip(caption);
        button->setGeometry(place);
        SetPictureLooks(button, QStringLiteral(":/entry/") + QLatin1String(svg));
        return button;
    };
    // The save button and the group of 修改, 修上, 修下 and 刪除 share one place, 120 to 1575 twips from
    // the left: 修改 starts at 120, the arrows at 720, and 刪除 ends at 960 + 615 = 1575. 功能選擇_Click
    // therefore shows only one of the two sets at a time.
    儲存 = picture(u"儲存", QStringLiteral("儲存"), TwipsRect(120, 7320, 1455, 855), "save.svg");
    修改 = picture(u"修改", QStringLiteral("修改"), TwipsRect(120, 7320, 615, 855), "modify.svg");
    刪除 = picture(u"刪除", QStringLiteral("刪除"), TwipsRect(960, 7320, 615, 855), "delete.svg");
    列印 = picture(u"列印", QStringLiteral("列印"), TwipsRect(1680, 7320, 735, 855), "print.svg");
    取消 = picture(u"取消", QStringLiteral("取消"), TwipsRect(2400, 7320, 735, 855), "cancel.svg");
    // In the free band above the month list, clear of the mode buttons and the window strip.
    匯入發票 = picture(u"匯入發票", QStringLiteral("匯入發票"), TwipsRect(3360, 60, 1455, 390), "invoice_import.svg");
    // Replaces the tooltip that picture() set from the caption.
    匯入發票->setToolTip(QStringLiteral("匯入財政部電子發票平台下載的載具發票檔（也可以把檔案拖進這個視窗）"));
    修上 = new QPushButton(QStringLiteral("▲"), this);
    修上->setObjectName(QStringLiteral("修上"));
    修上->setGeometry(TwipsRect(720, 7320, 255, 375));
    修下 = new QPushButton(QStringLiteral("▼"), this);
    修下->setObjectName(QStringLiteral("修下"));
    修下->setGeometry(TwipsRect(720, 7800, 255, 375));
    // Nothing to save or modify yet: the buttons appear with a mode, and 儲存 and 修改 are enabled
    // only by UpdateSaveButtons.
    for (QWidget* button : std::initializer_list<QWidget*>{儲存, 修改, 修上, 修下, 刪除}) {
        button->hide();
        button->setEnabled(false);
    }
    列印->setEnabled(false);
    // Enter presses the save and modify buttons as Space does: the last step of the keyboard path.
    for (PictureButton* button : {儲存, 修改})
        new EventHook(button, [button](QEvent* event) {
            if (!IsEnterKey(event))
                return false;
            if (button->isEnabled())
                button->click();
            // Enter is used up even while the button is disabled, so it goes no further and sets
            // nothing else off.
            return true;
        });
}

void A_1::buildTimers() {
    SetUpStep(讀取檔案, QStringLiteral("讀取檔案"), 讀取檔案Interval, this, &A_1::讀取檔案_Timer);
    SetUpStep(自動排列, QStringLiteral("自動排列"), 自動排列Interval, this, &A_1::自動排列_Timer);
    SetUpStep(儲存支出, QStringLiteral("儲存支出"), 儲存支出Interval, this, &A_1::儲存支出_Timer);
    SetUpStep(收起提示, QStringLiteral("收起提示"), 收起提示Interval, this, &A_1::收起提示_Timer);
}

// Joins the controls to their handlers. Where a plain signal is not enough an EventHook looks at
// the event first: true ends the event there, false lets the control handle it as usual.
void A_1::connectControls() {
    for (int i = 0; i < 2; ++i)
        connect(功能選擇[size_t(i)], &QPushButton::toggled, this, [this, i](bool checked) {
            if (checked)
                功能選擇_Click(i);
        });
    const QDate today = m_ctx.today();
    connect(年, &QComboBox::editTextChanged, this, [this, today] { DateBox_Change(年, YearText(today.year())); });
    connect(月, &QComboBox::editTextChanged, this, [this, today] { DateBox_Change(月, MonthText(today.month())); });
    connect(日, &QComboBox::editTextChanged, this,
            [this, today] { DateBox_Change(日, EntryRules::DayText(today.day())); });
    // Qt sends activated only for a choice the user makes. A date set by the program does not
    // start the reading this way, so Load, 儲存_Click and invoicesImported start it themselves. The
    // day below starts none, as the month file stays the same.
    connect(年, &QComboBox::activated, this, [this] { 讀取檔案.start(); });
    connect(月, &QComboBox::activated, this, [this] { 讀取檔案.start(); });
    connect(日, &QComboBox::activated, this, [this] { 數字框->hideKeypad(); });

    connect(支出金額, &QLineEdit::textChanged, this, [this] { 支出金額_Change(); });
    new EventHook(支出金額, [this](QEvent* event) {
        // Full-width forms pass as the half-width ones they stand for; the box's filter turns them into those.
        if (event->type() == QEvent::InputMethod) {
            // The event is changed in place and then let through, so the box inserts the converted
            // text over the same replacement range. An event with no committed text, such as one
            // still composing, passes untouched.
            auto* input = static_cast<QInputMethodEvent*>(event);
            if (!input->commitString().isEmpty())
                input->setCommitString(EntryRules::TypedAmount(input->commitString()), input->replacementStart(),
                                       input->replacementLength());
            return false;
        }
        if (TypesCharacter(event)) {
            // Lets a key through only when it brings one character and TypedAmount still gives one
            // for it. A full-width ５ gives one and passes; a character that TypedAmount drops
            // gives none, and the key is swallowed before it reaches the box.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            return !(text.size() == 1 && EntryRules::TypedAmount(text).size() == 1);
        }
        if (IsEnterKey(event)) {
            備註內容->setFocus();
            數字框->hideKeypad();
            return true;
        }
        // On release rather than press, and only for the left button: the history list gives way
        // to the keypad, so the two do not lie open together. The event still goes on to the box,
        // which places its cursor.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            歷史清單框->hide();
            數字框->showReset();
        }
        return false;
    });

    connect(支出內容, &QLineEdit::textChanged, this, [this] { 支出內容_Change(); });
    new EventHook(支出內容, [this](QEvent* event) {
        if (IsEnterKey(event)) {
            支出內容_Enter();
            return true;
        }
        // The press puts the keypad away and the left release then tells the history box, so the
        // keypad is gone before the history reacts.
        if (event->type() == QEvent::MouseButtonPress)
            數字框->hideKeypad();
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            歷史清單框->contentClicked();
        return false;
    });
    new EventHook(備註內容, [this](QEvent* event) {
        if (IsEnterKey(event)) {
            備註內容_Enter();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            數字框->hideKeypad();
        return false;
    });

    connect(儲存, &QAbstractButton::clicked, this, [this] { 儲存_Click(); });
    connect(取消, &QAbstractButton::clicked, this, [this] { 取消_Click(); });
    connect(列印, &QAbstractButton::clicked, this, [this] { 列印視窗->open(); });
    connect(修改, &QAbstractButton::clicked, this, [this] { 修改_Click(); });
    connect(刪除, &QAbstractButton::clicked, this, [this] { 刪除_Click(); });
    connect(修上, &QAbstractButton::clicked, this, [this] { 修上_Click(); });
    connect(修下, &QAbstractButton::clicked, this, [this] { 修下_Click(); });
    connect(匯入發票, &QAbstractButton::clicked, this, [this] { 匯入發票_Click(); });
    // A file of invoices dropped onto the window is imported as if chosen through the button.
    setAcceptDrops(true);
    new EventHook(this, [this](QEvent* event) {
        // Enter and move have to be accepted too, as Qt delivers a drop only where the drag was
        // accepted. Only the first address counts: further files dropped with it are ignored, and
        // anything that is not a local file is left to the window.
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> urls = drop->mimeData()->urls();
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return false;
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            importInvoiceFile(urls.first().toLocalFile());
        return true;
    });
    // Also fires when the program changes the selection, as clearSelection does in 功能選擇_Click.
    connect(支出顯示->支出清單->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { 支出清單_Click(); });
    // Only the bare background drags: not a panel, a picture or a disabled control whose press reaches the window.
    EnableDragging(this);
    // A click on the line already selected changes no selection, yet it is a click in the list all the same.
    new EventHook(支出顯示->支出清單->viewport(), [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress)
            數字框->hideKeypad();
        return false;
    });
}

void A_1::Load() {
    setWindowTitle(QStringLiteral("Xe Lorvan系統"));
    // Screen height in pixels, or 0 when the scale is not known, which also avoids a division by
    // zero. For example 9000 twips at 15 per pixel give 600, the one height that gets the short
    // layout.
    const int perPixel = m_ctx.twipsPerPixelY();
    const int screenPixels = perPixel > 0 ? m_ctx.screenHeightTwips() / perPixel : 0;
    m_tag = QString::number(screenPixels);
    if (screenPixels == 600) {
        支出顯示->useShortScreen();
        resize(width(), Twips(8200));
    }
    setDateToToday();
    // A missing category file is no error and brings no message. One that exists but cannot be
    // read is reported, and the window opens all the same with whatever names came back.
    if (QFileInfo::exists(m_store.categoryFilePath())) {
        FileError error;
        const QStringList names = m_store.ReadCategories(&error, &開支選項->stamp);
        if (error)
            m_ctx.box().tell(QString(), QStringLiteral("無法讀取開支種類檔。\n") + error.message,
                             MessageIcon::Critical);
        開支選項->load(names);
    } else {
        開支選項->stamp = FileStamp::of(m_store.categoryFilePath(), {});
    }
    視窗底圖排列();
    PlaceOnScreen(this);
    讀取檔案.start();
    // The window opens ready for a new line: the add mode is the first control and the one used most.
    功能選擇[0]->setFocus();
    // Runs 功能選擇_Click through the toggled signal, which shows the frames and the save button;
    // until then the form is bare.
    功能選擇[0]->setChecked(true);
}

void A_1::視窗底圖排列() {
    // A window fitted to a small screen lays its controls out in its scrolled content, at full size.
    const QSize area = ContentSize(this);
    const int w = PixelsToTwips(area.width());
    const int h = PixelsToTwips(area.height());
    // The strip takes 1425 twips and keeps 120 from the right edge. In a content area 11670 wide
    // it starts at 10125; the hint line starts at 4935, 120 after the import button's end, is 5070
    // wide and so ends at 10005, again 120 before the strip.
    視窗功能->move(Twips(w - 1425 - 120), 0);
    // In the band above the month list, between the import button and the window strip.
    提示行->setGeometry(TwipsRect(4935, 0, w - 1425 - 120 - 120 - 4935, 480));
    支出顯示->fit(w, h);
    m_drawing->drawFrame({{0, QColor(0, 19, 140)}, {15, QColor(255, 255, 255)}});
}

void A_1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_drawing)
        視窗底圖排列();
}

void A_1::showFrames() {
    for (QWidget* frame : std::initializer_list<QWidget*>{日期選項, 開支選項, 開支內容, 開支金額, 支出顯示, 備註輸入})
        frame->show();
}

// The month list is left out on purpose of the set: it stays usable while the entry frames are
// disabled, so a line can still be selected.
void A_1::setEntryFramesEnabled(bool enabled) {
    for (QWidget* frame : std::initializer_list<QWidget*>{日期選項, 開支選項, 開支內容, 開支金額, 備註輸入})
        frame->setEnabled(enabled);
}

// Reads the mode from the buttons, not from the index. It first returns to a common state, with
// the mode's buttons hidden and the keypad away, and then opens up what the checked mode needs, so
// nothing of the other mode stays behind.
void A_1::功能選擇_Click(int) {
    showFrames();
    年->setEnabled(true);
    月->setEnabled(true);
    for (QWidget* frame : std::initializer_list<QWidget*>{日期選項, 開支選項, 開支內容, 備註輸入})
        frame->setEnabled(false);
    for (QWidget* button : std::initializer_list<QWidget*>{儲存, 刪除, 修改, 修上, 修下})
        button->hide();
    數字框->hideKeypad();
    if (功能選擇[0]->isChecked()) {
        setEntryFramesEnabled(true);
        開支選項->分類內容->setFocus();
        // Clears the selection left from modifying, so that UpdateSaveButtons does not count a
        // selected record line for a new entry.
        支出顯示->支出清單->clearSelection();
        setDateToToday();
        儲存->show();
        for (QWidget* button : std::initializer_list<QWidget*>{刪除, 修改, 修上, 修下})
            button->setEnabled(false);
    } else if (功能選擇[1]->isChecked()) {
        for (QWidget* button : std::initializer_list<QWidget*>{刪除, 修改, 修上, 修下})
            button->show();
        // Year and month are locked while records are modified: a choice there would read another
        // month in place of the one being worked on.
        年->setEnabled(false);
        月->setEnabled(false);
    }
}

void A_1::setDateToToday() {
    const QDate today = m_ctx.today();
    SetDateText(年, YearText(today.year()));
    SetDateText(月, MonthText(today.month()));
    SetDateText(日, EntryRules::DayText(today.day()));
}

// An emptied date box gets today's text back. SetDateText changes the text again and so calls this
// handler once more, but the box is no longer empty then and the second call does nothing.
void A_1::DateBox_Change(QComboBox* box, const QString& todayText) {
    if (box->currentText().isEmpty())
        SetDateText(box, todayText);
}

// The one place that decides whether 儲存 and 修改 can be pressed, from the texts, the chosen category
// and whether a record line is selected. Call it after a change to any of these; 儲存_Click and
// 備註內容_Enter rely on the enabled state it leaves.
void A_1::UpdateSaveButtons() {
    儲存->setEnabled(false);
    修改->setEnabled(false);
    const EntryRules::SaveButtons buttons =
        EntryRules::SaveButtonsFor({支出金額->text(), 開支選項->分類內容->text(), 支出內容->text(),
                                    開支選項->hasSelection(), 支出顯示->recordLineSelected()});
    儲存->setEnabled(buttons.save);
    修改->setEnabled(buttons.modify);
}

void A_1::支出金額_Change() {
    const QString text = 支出金額->text();
    QPalette colours = m_amountPalette;
    if (!text.isEmpty() && !EntryRules::IsAmountNumber(text))
        colours.setColor(QPalette::Base, InvalidAmountColour);
    支出金額->setPalette(colours);
    // The words and the colour come from separate rules, so a text that counts as a number can
    // still bring up a hint. An empty hint hides the label.
    const QString problem = EntryRules::AmountProblem(text);
    金額提示->setText(problem);
    // The size has to follow the new words before the label is moved, since its place is reckoned
    // from its width: in a frame 201 pixels wide, a hint of 80 with a margin of 8 starts at 113.
    金額提示->adjustSize();
    金額提示->move(開支金額->width() - 金額提示->width() - Twips(120), 0);
    金額提示->setVisible(!problem.isEmpty());
    UpdateSaveButtons();
}

void A_1::支出內容_Change() {
    歷史清單框->hide();
    UpdateSaveButtons();
}

// Enter leads on to the amount only while that is empty; a filled amount is left alone and the
// focus stays here.
void A_1::支出內容_Enter() {
    if (!支出金額->text().isEmpty())
        return;
    數字框->showReset();
    支出金額->setFocus();
}

// Moves the focus to the button without pressing it, so saving takes a second Enter, which the
// hook from buildButtons turns into a click. While the button is disabled the focus stays in the
// remark.
void A_1::備註內容_Enter() {
    if (功能選擇[0]->isChecked() && 儲存->isEnabled())
        儲存->setFocus();
    else if (功能選擇[1]->isChecked() && 修改->isEnabled())
        修改->setFocus();
}

// Order of a save: check the characters, append to the file, push the undo step, bring the shown
// list up to date, tell the user, and start reading the month again. A refusal or a failed write
// returns before the undo step, so the stack holds no step for a record that was not written.
void A_1::儲存_Click() {
    if (!開支選項->hasSelection() || !儲存->isEnabled())
        return;
    ExpenseRecord record;
    record.day = 日->currentText();
    record.category = 開支選項->selectedName();
    record.content = 支出內容->text();
    record.amount = 支出金額->text();
    record.remark = 備註內容->text();
    record.reserved1 = 擴充1->text();
    record.reserved2 = 擴充2->text();
    record.tag = 擴充3->text();
    // A description picked from the history goes in as it was read, also from a month saved by another editor.
    if (const QString unstorable = EntryRules::UnstorableCharacters(
            {record.day, record.category, record.content, record.amount, record.remark});
        !unstorable.isEmpty()) {
        m_ctx.box().tell(QString(), EntryRules::UnstorableMessage(QStringLiteral("這筆支出沒有存檔"), unstorable),
                         MessageIcon::Critical);
        return;
    }
    const QString path = m_store.MonthFilePath(年->currentText(), 月->currentText());
    // Compares file paths, as the date boxes may name another month than the list shows.
    const bool toShownMonth = path == m_store.MonthFilePath(支出顯示->shownYear, 支出顯示->shownMonth);
    FileEdit edit;
    // Not a condition of the append: only whether the month shown is the file as the append found it.
    if (toShownMonth)
        edit.expected = 支出顯示->stamp;
    if (const FileError error = m_store.AppendRecord(年->currentText(), 月->currentText(), record, &edit)) {
        tellWriteFailure(QStringLiteral("這筆支出沒有存檔"), error.message);
        return;
    }
    // Both texts go in through one arg call, which fills the places in a single pass: a %1 or %2
    // typed in the content stays as typed. The edit brings its bytes and stamps along, so the step
    // need not read the file again.
    m_undo->pushEdit(QStringLiteral("新增 %1 %2").arg(record.day, record.content), path, edit, 年->currentText(),
                     月->currentText());
    // The list may add the line itself only if its month is the file written and the append found
    // that file just as the list had read it. Otherwise lines from elsewhere would be missing, and
    // the reading started below has to bring them in.
    if (toShownMonth && edit.expected.taken && edit.asExpected && edit.before) {
        // Dropped first, so that nothing from an earlier write remains when appendShown declines
        // the line.
        m_written.reset();
        if (支出顯示->appendShown(*edit.before, edit.after, edit.left))
            keepWritten(path, edit.left, 支出顯示->table);
    }
    m_ctx.box().tell(QStringLiteral("完成提示"), EntryRules::SavedMessage(record.content), MessageIcon::None);
    歷史清單框->markStale();
    讀取檔案.start();
}

// The menu callback runs before the window closes. By default Qt ends the application with its
// last visible window, so what the callback shows should be up by then.
void A_1::取消_Click() {
    m_showMenu();
    close();
}

// Joins the parts into one message: 這筆支出沒有存檔 becomes 無法寫入支出記錄檔，這筆支出沒有存檔。 with the detail, if there
// is one, on a line of its own below.
void A_1::tellWriteFailure(const QString& what, const QString& detail) {
    QString text = QStringLiteral("無法寫入支出記錄檔，") + what + QStringLiteral("。");
    if (!detail.isEmpty())
        text += u'\n' + detail;
    m_ctx.box().tell(QString(), text, MessageIcon::Critical);
}

// An empty path means that no file was chosen, and nothing happens.
void A_1::匯入發票_Click() {
    if (const QString path = m_ctx.chooseInvoiceFile(this); !path.isEmpty())
        importInvoiceFile(path);
}

void A_1::importInvoiceFile(const QString& path) {
    // One preview at a time: the window is held while it is open, but a drop may still arrive.
    if (const auto* open = findChild<QWidget*>(QStringLiteral("發票匯入")); open && open->isVisible())
        return;
    OpenInvoiceFile(
        m_ctx, m_store, 開支選項->names(), path,
        [this](const InvoiceImport::Outcome& outcome) { invoicesImported(outcome); }, this);
}

// An outcome can hold written months and an error together. The months written get their undo step
// and are shown first, and the message comes last, whichever kind it is.
void A_1::invoicesImported(const InvoiceImport::Outcome& outcome) {
    m_lastImport = outcome;
    if (!outcome.written.isEmpty()) {
        // One step takes back every month the import wrote, also when a later month failed.
        QList<FileChange> changes;
        // No stamps are handed over here, so FileChange works them out from the bytes before and
        // after. push() then leaves out a month whose bytes did not change.
        for (const InvoiceImport::AppendedMonth& month : outcome.written)
            changes.append({m_store.MonthFilePath(month.yearText, month.monthText), month.edit.before, month.edit.after,
                            month.yearText, month.monthText});
        m_undo->push(QStringLiteral("匯入發票 %1 筆").arg(outcome.recordCount()), std::move(changes));
        // The list shows the newest month that received invoices.
        if (!功能選擇[0]->isChecked())
            功能選擇[0]->setChecked(true);
        // Must come after the mode is set: entering the add mode runs setDateToToday, which would
        // overwrite the imported month with the current one.
        SetDateText(年, outcome.written.back().yearText);
        SetDateText(月, outcome.written.back().monthText);
        歷史清單框->markStale();
        讀取檔案.start();
    }
    if (outcome.error)
        m_ctx.box().tell(QString(), InvoiceImport::OutcomeMessage(outcome), MessageIcon::Critical);
    else
        m_ctx.box().tell(QStringLiteral("完成提示"), InvoiceImport::OutcomeMessage(outcome), MessageIcon::None);
}
