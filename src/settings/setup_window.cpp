/*
 * Builds the settings window in code and turns its clicks into changes of the settings record. The
 * constructor runs the panel builders, then names the controls, then lets Form_Load fill them from
 * the record; the later steps need the widgets of the earlier ones. A handler that changes a
 * setting copies the record's fields, alters the record in memory and calls save(), which writes
 * the file or puts the copied fields back. In the update and link panels the chosen option is the
 * one whose picture is hidden. Leaving, looking for a newer version and opening a page go through
 * callbacks of the caller or the context.
 */
#include "setup_window.h"

#include "accessible.h"
#include "app_context.h"
#include "fonts.h"
#include "kept_drawing.h"
#include "numbers.h"
#include "password_box.h"
#include "picture_button.h"
#include "picture_library.h"
#include "restore_window.h"
#include "settings.h"
#include "svg.h"
#include "twips.h"
#include "window_frame.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>

namespace {

const QColor Background(212, 255, 212);
// In twips, the unit of all the positions here: at 15 twips to a pixel (96 dpi) the window is 347
// by 336 pixels.
constexpr int WidthTwips = 5205;
constexpr int HeightTwips = 5040;

QString Picture(const char* name) {
    return QStringLiteral(":/settings/%1.svg").arg(QLatin1String(name));
}

// The panels share one size, 3330 by 1095 twips. Controls are made as children of a panel, so
// their positions count from its corner and move with it. The geometry is set before the picture
// is drawn, because the picture takes its size from the panel.
QLabel* MakePanel(QWidget* parent, const QString& name, int left, int top, const char* picture) {
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setGeometry(TwipsRect(left, top, 3330, 1095));
    panel->setAutoFillBackground(true);
    SetColour(panel, QPalette::Window, Background);
    panel->setPixmap(SvgPixmap(Picture(picture), panel->size()));
    return panel;
}

// An image control: one picture, a click when pressed and released over it. Moves over it are its own, not the
// window's bare background.
PictureButton* MakeImage(QWidget* parent, const QString& name, const QRect& place, const char* picture) {
    auto* image = new PictureButton(
        {.afterAction = PictureButton::Look::Normal, .afterMiss = PictureButton::Look::Normal}, parent);
    image->setObjectName(name);
    image->setGeometry(place);
    image->setPicture(SvgPixmap(Picture(picture), place.size()));
    image->setCursor(Qt::PointingHandCursor);
    return image;
}

// Gives the button the same place in whichever panel it is made for, so a panel picture must have
// its pressed look at exactly this spot. Without a focus policy a click leaves the keyboard focus
// where it was.
PictureButton* MakeButton(QWidget* parent, const QString& name, const char* normal) {
    auto* button = new PictureButton(parent);
    button->setObjectName(name);
    button->setGeometry(TwipsRect(2070, 135, 1005, 720));
    button->setFocusPolicy(Qt::NoFocus);
    // Pressed, the button draws nothing: the panel's picture beneath shows its pressed look.
    QPixmap none(button->size());
    // A new QPixmap of a given size holds undefined pixels; without this fill the pressed look
    // could show rubbish.
    none.fill(Qt::transparent);
    button->setLookPixmaps(SvgPixmap(Picture(normal), button->size()), {}, none, {});
    return button;
}

// The mouse goes through the label to what lies beneath, so a caption does not block clicks or
// moves. The label is fitted to the text it has now; one whose text changes later needs a fixed
// geometry, as 備份說明 gets.
QLabel* MakeTransparentLabel(QWidget* parent, const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetColour(label, QPalette::WindowText, color);
    label->adjustSize();
    return label;
}

} // namespace

// The order of the calls matters: nameControls() refers to the controls by object name, and
// Form_Load() uses widgets of all the panels, the frame drawing and, through showBackupCount(),
// the backups that buildBackupPanel() provides.
SETUP::SETUP(AppContext& ctx, std::function<void()> showMenu, std::function<void()> lookForNewVersion, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_showMenu(std::move(showMenu)), m_lookForNewVersion(std::move(lookForNewVersion)) {
    setObjectName(QStringLiteral("SETUP"));
    setWindowTitle(QStringLiteral("系統設定"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsSize(WidthTwips, HeightTwips));
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, Background);
    // Without tracking, Qt reports moves only while a mouse button is held, and 離開 would stay lit
    // after the pointer left it.
    setMouseTracking(true);

    buildPasswordPanel();
    buildUpdatePanel();
    buildLinksPanel();
    buildBackupPanel();
    buildWindowControls();
    nameControls();
    Form_Load();
}

void SETUP::buildPasswordPanel() {
    密碼功能 = MakePanel(this, QStringLiteral("密碼功能"), 240, 240, "password_panel");
    m_passwordCaption =
        MakeTransparentLabel(密碼功能, QStringLiteral("使用者密碼設定"), FaceFont(PMingLiU, 12), Qt::white);
    m_passwordCaption->move(TwipsPoint(240, 120));

    密碼 = new PasswordBox(密碼功能);
    密碼->setObjectName(QStringLiteral("密碼"));
    密碼->setGeometry(TwipsRect(280, 500, 1650, 315));
    密碼->setFrame(false);
    密碼->setAlignment(Qt::AlignCenter);
    密碼->setFont(FaceFont(PMingLiU, 15.75, true));
    密碼->setToolTip(QStringLiteral("不需要密碼保護，請清除文字"));
    SetColour(密碼, QPalette::Base, Qt::white);
    SetColour(密碼, QPalette::Text, QColor(192, 0, 0));
    connect(密碼, &QLineEdit::textChanged, this, [this] { 密碼_Change(); });
    // Only the user's own edits stop the mask from standing for the stored password.
    connect(密碼, &QLineEdit::textEdited, this, [this] { m_maskUntouched = false; });

    // Two hidden labels that serve as holders of the enabled and disabled pictures; the save
    // button takes its looks from them below.
    const char* holders[] = {"save_enabled", "save_disabled"};
    for (int i = 0; i < 2; ++i) {
        儲存圖[i] = new QLabel(密碼功能);
        儲存圖[i]->setObjectName(QStringLiteral("儲存圖(%1)").arg(i));
        儲存圖[i]->setGeometry(TwipsRect(2070, 135, 1005, 720));
        儲存圖[i]->setPixmap(SvgPixmap(Picture(holders[i]), 儲存圖[i]->size()));
        儲存圖[i]->hide();
    }
    儲存 = MakeButton(密碼功能, QStringLiteral("儲存"), "save_enabled");
    QPixmap none(儲存->size());
    none.fill(Qt::transparent);
    // Replaces the looks set by MakeButton to add a disabled one: this is the button that
    // Form_Load() disables until the password text changes.
    儲存->setLookPixmaps(儲存圖[0]->pixmap(), {}, none, 儲存圖[1]->pixmap());
    connect(儲存, &QAbstractButton::clicked, this, [this] { 儲存_Click(); });
}

// The index of each picture is also the value written to the settings: 0 for the automatic look, 1
// for the manual one. Swapping the two would turn the meaning of stored settings around.
void SETUP::buildUpdatePanel() {
    Picture3 = MakePanel(this, QStringLiteral("Picture3"), 240, 1440, "update_panel");
    更新設定[0] = MakeImage(Picture3, QStringLiteral("更新設定(0)"), TwipsRect(240, 120, 1515, 315), "update_auto");
    更新設定[1] = MakeImage(Picture3, QStringLiteral("更新設定(1)"), TwipsRect(240, 480, 1515, 345), "update_manual");
    for (int i = 0; i < 2; ++i)
        connect(更新設定[i], &QAbstractButton::clicked, this, [this, i] { 更新設定_Click(i); });
    新版查詢 = MakeButton(Picture3, QStringLiteral("新版查詢"), "check_now");
    connect(新版查詢, &QAbstractButton::clicked, this, [this] { 新版查詢_Click(); });
}

void SETUP::buildLinksPanel() {
    Picture2 = MakePanel(this, QStringLiteral("Picture2"), 240, 2640, "links_panel");
    網頁選擇[0] = MakeImage(Picture2, QStringLiteral("網頁選擇(0)"), TwipsRect(240, 90, 1590, 255), "link_chinese");
    網頁選擇[1] = MakeImage(Picture2, QStringLiteral("網頁選擇(1)"), TwipsRect(240, 360, 1590, 255), "link_board");
    網頁選擇[2] = MakeImage(Picture2, QStringLiteral("網頁選擇(2)"), TwipsRect(240, 630, 1500, 255), "link_official");
    for (int i = 0; i < 3; ++i)
        connect(網頁選擇[i], &QAbstractButton::clicked, this, [this, i] { 網頁選擇_Click(i); });
    開啟網頁 = MakeButton(Picture2, QStringLiteral("開啟網頁"), "open_page");
    connect(開啟網頁, &QAbstractButton::clicked, this, [this] { 開啟網頁_Click(); });
}

// A context without backups gets an object owned by this window, made here because Form_Load()
// already counts the copies. Its date function asks the context at each call, so a window left
// open past midnight does not keep the day it was opened on.
void SETUP::buildBackupPanel() {
    if (!m_ctx.backups)
        m_ownBackups = std::make_unique<Backups>(m_ctx.programFolder, [this] { return m_ctx.today(); });
    備份功能 = MakePanel(this, QStringLiteral("備份功能"), 240, 3840, "backup_panel");
    MakeTransparentLabel(備份功能, QStringLiteral("資料備份"), FaceFont(PMingLiU, 12), Qt::white)
        ->move(TwipsPoint(240, 120));
    備份說明 = MakeTransparentLabel(備份功能, QString(), FaceFont(PMingLiU, 10.5, true), Qt::white);
    備份說明->setObjectName(QStringLiteral("備份說明"));
    // Replaces the size fitted to the empty text, so that each later text is centred in the same
    // rectangle.
    備份說明->setGeometry(TwipsRect(300, 495, 1620, 420));
    備份說明->setAlignment(Qt::AlignCenter);
    還原備份 = MakeButton(備份功能, QStringLiteral("還原備份"), "restore");
    connect(還原備份, &QAbstractButton::clicked, this, [this] { 還原備份_Click(); });
}

// One of the two must exist: buildBackupPanel() makes the own object just when the context has
// none. RestoreWindow keeps the returned reference, so the object has to last as long as that
// window is in use.
const Backups& SETUP::backups() const {
    return m_ctx.backups ? *m_ctx.backups : *m_ownBackups;
}

// Adds up the sizes in bytes and rounds the sum up to whole KB, once for the total and not per
// copy: 1 byte gives (1 + 1023) / 1024 = 1, 1024 bytes still give 1, 1025 give 2.
void SETUP::showBackupCount() {
    qint64 space = 0;
    const QList<BackupCopy> copies = backups().copies();
    for (const BackupCopy& copy : copies)
        space += copy.size;
    if (copies.isEmpty())
        備份說明->setText(QStringLiteral("還沒有備份"));
    else
        備份說明->setText(QStringLiteral("%1 份，共 %2 KB").arg(copies.size()).arg((space + 1023) / 1024));
}

// The callback counts again when the restore window is left, since a restore first keeps the
// present file as a further copy.
void SETUP::還原備份_Click() {
    auto* window = new RestoreWindow(
        m_ctx, backups(), [this] { showBackupCount(); }, this);
    window->show();
}

void SETUP::buildWindowControls() {
    新版通知 =
        MakeTransparentLabel(this, QStringLiteral("版本查詢中. ."), FaceFont(PMingLiU, 11.25, true), QColor(0, 0, 255));
    新版通知->setObjectName(QStringLiteral("新版通知"));
    新版通知->move(TwipsPoint(3660, 2160));

    // Lit by a move over it, pressed by a press, and so it stays, also after a release away from it, until the
    // pointer crosses the bare window (Form_MouseMove).
    離開 = new PictureButton({}, this);
    離開->setObjectName(QStringLiteral("離開"));
    離開->setGeometry(TwipsRect(3840, 240, 1005, 975));
    離開->setCursor(Qt::PointingHandCursor);
    離開->setLookPixmaps(LibraryPicture(QStringLiteral("小離開(0)")), LibraryPicture(QStringLiteral("小離開(1)")),
                         LibraryPicture(QStringLiteral("小離開(2)")), {});
    connect(離開, &QAbstractButton::clicked, this, [this] { 離開_Click(); });

    // The grey copy lies behind, one pixel lower: a shadowed caption.
    const QFont versionFont = FaceFont(PMingLiU, 12, true);
    // Qt stacks later children above earlier ones, so the grey label, index 1, has to be made
    // before the black one, index 0.
    Label1[1] = MakeTransparentLabel(this, QStringLiteral("版本v3.4"), versionFont, QColor(128, 128, 128));
    Label1[1]->move(TwipsPoint(3960, 4560));
    Label1[0] = MakeTransparentLabel(this, QStringLiteral("版本v3.4"), versionFont, Qt::black);
    Label1[0]->move(TwipsPoint(3960, 4545));
    for (int i = 0; i < 2; ++i)
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));

    m_drawing = new KeptDrawing(this);
}

// The first text of each entry must equal the object name given in the builders; after a rename
// there, the entry here has to follow.
void SETUP::nameControls() {
    NameControlsForReader(this, {{u"密碼", u"使用者密碼設定"},
                                 {u"儲存", u"儲存密碼"},
                                 {u"更新設定(0)", u"自動更新", {}, true},
                                 {u"更新設定(1)", u"手動更新", {}, true},
                                 {u"新版查詢", u"新版查詢"},
                                 {u"網頁選擇(0)", u"繁體中文網", {}, true},
                                 {u"網頁選擇(1)", u"問題留言版", {}, true},
                                 {u"網頁選擇(2)", u"官方網站", {}, true},
                                 {u"開啟網頁", u"開啟網頁"},
                                 {u"還原備份", u"還原備份"},
                                 {u"離開", u"離開"}});
}

void SETUP::Form_Load() {
    新版通知->hide();
    網頁選擇[0]->hide();
    // Goes with the hidden picture above: the hidden one of 網頁選擇 and m_markedLink must name the
    // same link.
    m_markedLink = 0;
    儲存->setEnabled(false);
    離開->setLook(PictureButton::Look::Normal);

    m_drawing->drawFrame(
        {{0, QColor(0, 19, 140)}, {15, QColor(0, 29, 160)}, {30, QColor(0, 61, 220)}, {45, QColor(128, 128, 128)}});
    showBackupCount();

    // The update choice is marked as the start-up reads it; with no settings file yet the record is empty, which
    // the start-up takes as a look at every start. A value the choice never writes marks neither.
    const double mode = NumberFromText(m_ctx.settings.UpdateMode());
    if (mode == 0)
        更新設定[0]->hide();
    else if (mode == 1)
        更新設定[1]->hide();
    // Without a settings file on disk there is no password and nothing to save.
    if (!QFileInfo(SettingsFilePath(m_ctx.programFolder)).isFile())
        return;

    const QString& stored = m_ctx.settings.ScrambledPassword();
    // A stored hash cannot be shown; the mask stands for it. An older scrambled value that decodes to nothing is
    // no password.
    if (HasPassword(stored)) {
        // setText also emits textChanged, so 密碼_Change() enables the save button again although it
        // was disabled above. It does not emit textEdited, so the flag set next stays true until
        // the user edits the text.
        密碼->setText(PasswordMask);
        m_maskUntouched = true;
    }
}

// A window can get several show events; the flag limits the placing to the first, and a later show
// leaves the window where it is.
void SETUP::showEvent(QShowEvent* event) {
    if (!m_centred) {
        m_centred = true;
        PlaceOnScreen(this);
    }
    QWidget::showEvent(event);
}

bool SETUP::leaveLit() const {
    return 離開->look() != PictureButton::Look::Normal;
}

void SETUP::密碼_Change() {
    儲存->setEnabled(true);
}

// Hashing comes before any change of the record, so a failure there needs no undoing. The flag
// tells PasswordToStore whether the text in the box is still the mask or something the user typed.
// Once the file is written the program ends, because a new password takes effect at the next
// start.
void SETUP::儲存_Click() {
    const std::array<QString, 12> previous = m_ctx.settings.fields;
    const QString typed = 密碼->text();
    const std::optional<QString> stored = PasswordToStore(previous[1], typed, m_maskUntouched, m_ctx.hashPassword);
    if (!stored) {
        // The window stays open with what was typed, so that the user can try again.
        m_ctx.box().tell(QString(), QStringLiteral("密碼無法加密（記憶體不足），密碼沒有變更。"),
                         MessageIcon::Critical);
        return;
    }
    m_ctx.settings.ScrambledPassword() = *stored;
    // The copy in `previous` is older than both assignments, so a failed write takes back this
    // field together with the password.
    m_ctx.settings.fields[11] = QStringLiteral("30");
    if (!save(previous))
        return;
    if (typed.isEmpty())
        m_ctx.box().tell(QStringLiteral("完成提示"), QStringLiteral("無輸入密碼、啟動時將無密碼保護"));
    else
        m_ctx.box().tell(QStringLiteral("完成提示"), QStringLiteral("完成密碼設定、程式須關閉、重新啟動後才能生效"),
                         MessageIcon::Exclamation);
    m_ctx.endProgram();
}

// Writes the record as it stands and returns whether that worked. `previous` must be copied before
// the caller's first change, or a failure would restore the changed values. Just the record is put
// back here; a caller that has altered the window undoes that itself.
bool SETUP::save(const std::array<QString, 12>& previous) {
    MakeFolder(SettingsFolderPath(m_ctx.programFolder));
    const FileError error = SaveSettings(m_ctx.programFolder, m_ctx.settings, *m_ctx.fileFaults);
    if (!error)
        return true;
    // Nothing changed: the record keeps what the file holds, and the window stays open.
    m_ctx.settings.fields = previous;
    QString text = QStringLiteral("設定檔無法寫入，設定沒有變更。");
    if (!error.message.isEmpty())
        text += u'\n' + error.message;
    m_ctx.box().tell(QString(), text, MessageIcon::Critical);
    return false;
}

void SETUP::更新設定_Click(int option) {
    const std::array<QString, 12> previous = m_ctx.settings.fields;
    // isVisibleTo asks whether a picture would show if its panel did, so the answer does not
    // depend on the window being visible. With automatic chosen this is {false, true}; a click on
    // manual hides picture 1 and stores "1", and a failed write brings {false, true} back. If
    // neither was marked, {true, true} returns.
    const std::array<bool, 2> shown = {更新設定[0]->isVisibleTo(Picture3), 更新設定[1]->isVisibleTo(Picture3)};
    for (PictureButton* image : 更新設定)
        image->show();
    更新設定[option]->hide();
    m_ctx.settings.UpdateMode() = QString::number(option);
    if (!save(previous)) {
        for (int i = 0; i < 2; ++i)
            更新設定[i]->setVisible(shown[i]);
    }
}

// The button stays hidden and the notice stays up until the window closes, so each opening of the
// window allows one look.
void SETUP::新版查詢_Click() {
    新版通知->show();
    新版通知->raise();
    m_lookForNewVersion();
    新版查詢->hide();
}

// Showing all the pictures first clears the old mark, whichever it was. The choice is not saved: a
// new window starts at link 0 again.
void SETUP::網頁選擇_Click(int option) {
    for (PictureButton* image : 網頁選擇)
        image->show();
    網頁選擇[option]->hide();
    m_markedLink = option;
}

// The address is used as it is for links 0 and 2, and with "/txt.htm" added for link 1. The suffix
// brings its own slash, so the server address should not end in one.
void SETUP::開啟網頁_Click() {
    // Links 0 and 2 lead to the same page.
    QString address = m_ctx.updateServerAddress;
    if (m_markedLink == 1)
        address += QStringLiteral("/txt.htm");
    if (!m_ctx.openUrl(QUrl(address)))
        m_ctx.box().tell(QString(), QStringLiteral("無法開啟網頁：") + address, MessageIcon::Exclamation);
}

// The menu comes back first. The main window also shows itself when this window is destroyed, but
// only if it is still hidden, so that path serves closings that do not pass through here.
void SETUP::離開_Click() {
    m_showMenu();
    close();
}

void SETUP::mouseMoveEvent(QMouseEvent* event) {
    Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

void SETUP::Form_MouseMove() {
    離開->setLook(PictureButton::Look::Normal);
}
