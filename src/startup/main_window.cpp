#include "main_window.h"

#include "accessible.h"
#include "app_context.h"
#include "browser_window.h"
#include "entry_undo.h"
#include "entry_window.h"
#include "login_panel.h"
#include "picture_button.h"
#include "picture_library.h"
#include "settings.h"
#include "setup_window.h"
#include "summary_window.h"
#include "svg.h"
#include "terms_window.h"
#include "twips.h"
#include "update_check.h"
#include "window_frame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace {
const QString Caption = QStringLiteral("Xe Lorvan");
}

主視窗::主視窗(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    buildControls();
    connectControls();
    PlaceOnScreen(this);

    // Remembered so that a function window that closes while the program ends does not bring the menu back.
    m_previousEndProgram = std::exchange(ctx.endProgram, [this] {
        m_ending = true;
        m_previousEndProgram();
    });
    m_previousBringToFront = std::exchange(ctx.bringToFront, [this] { bringToFront(); });
}

主視窗::~主視窗() {
    m_ctx.endProgram = std::move(m_previousEndProgram);
    m_ctx.bringToFront = std::move(m_previousBringToFront);
}

void 主視窗::buildControls() {
    setObjectName(QStringLiteral("主視窗"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(Caption);
    setMouseTracking(true);
    resizeToMenu();
    m_background = SvgPixmap(QStringLiteral(":/startup/main_background.svg"), size());

    buildMenu();
    buildChrome();
    m_update = std::make_unique<UpdateCheck>(m_ctx, this);

    登入密碼窗 = new LoginPanel(this);
    登入密碼窗->hide();
    nameControls();
}

void 主視窗::nameControls() {
    // The captions are drawn in the background picture: a reader learns them here.
    NameControlsForReader(this, {{u"支出按鈕", u"支出紀錄與修改"},
                                 {u"分析按鈕", u"支出分析"},
                                 {u"統計按鈕", u"總和統計"},
                                 {u"設定功能", u"設定"},
                                 {u"系統圖", u"設定圖樣"}}); // the holder of the lit corner picture, never shown
    for (int i = 0; i < 3; ++i)
        NameControlsForReader(this, {{縮小_JPG[i]->objectName(), u"縮小"}, {關閉_JPG[i]->objectName(), u"關閉"}});
}

void 主視窗::connectControls() {
    登入密碼窗->onMatched = [this](const QString& typed) { 登入密碼窗_Matched(typed); };
    登入密碼窗->onEnd = [this] { m_ctx.endProgram(); };
    // The pictures are hit-tested by the window: a press on one is no grip on the window.
    EnableDragging(this, [this](QPoint pos) { return !imageAt(pos); });
    // The mouse goes through the pictures to the window, which hit-tests them; a click of theirs is a reader's press.
    for (PictureButton* picture : {支出按鈕, 分析按鈕, 統計按鈕, 設定功能})
        connect(picture, &QAbstractButton::clicked, this, [this, picture] { pressForReader(picture); });
    for (int i = 0; i < 3; ++i) {
        connect(縮小_JPG[i], &QAbstractButton::clicked, this, [this, i] { pressForReader(縮小_JPG[i]); });
        connect(關閉_JPG[i], &QAbstractButton::clicked, this, [this, i] { pressForReader(關閉_JPG[i]); });
    }
}

void 主視窗::pressForReader(PictureButton* picture) {
    // The menu behind the login panel is locked, as it is to the mouse.
    if (!isVisible() || 登入密碼窗->isVisible())
        return;
    if (picture == 設定功能) {
        m_settingsPressed = true;
        設定功能_MouseUp();
    } else if (std::find(縮小_JPG.begin(), 縮小_JPG.end(), picture) != 縮小_JPG.end()) {
        視窗_MouseMove(); // the pictures of the title bar back to normal, as the pointer leaves them
        縮小_Action();
    } else if (std::find(關閉_JPG.begin(), 關閉_JPG.end(), picture) != 關閉_JPG.end()) {
        關閉_Action();
    } else {
        功能按鈕_MouseDown(picture);
        功能按鈕_MouseUp();
    }
}

void 主視窗::buildMenu() {
    支出按鈕 = addImage(QStringLiteral("支出按鈕"), TwipsRect(360, 720, 2175, 1215),
                        SvgPixmap(QStringLiteral(":/startup/button_entry.svg"), TwipsSize(2175, 1215)));
    分析按鈕 = addImage(QStringLiteral("分析按鈕"), TwipsRect(2640, 720, 1455, 1215),
                        SvgPixmap(QStringLiteral(":/startup/button_browser.svg"), TwipsSize(1455, 1215)));
    統計按鈕 = addImage(QStringLiteral("統計按鈕"), TwipsRect(4200, 720, 1455, 1215),
                        SvgPixmap(QStringLiteral(":/startup/button_summary.svg"), TwipsSize(1455, 1215)));
    const QPixmap corner = SvgPixmap(QStringLiteral(":/startup/settings_corner.svg"), TwipsSize(480, 465));
    系統圖 = addImage(QStringLiteral("系統圖"), TwipsRect(5400, 600, 480, 465), corner);
    系統圖->hide();
    設定功能 = addImage(QStringLiteral("設定功能"), TwipsRect(5490, 1740, 480, 465), corner);
}

void 主視窗::buildChrome() {
    const std::array<QString, 3> looks = {QStringLiteral("凸"), QStringLiteral("亮"), QStringLiteral("凹")};
    for (int i = 0; i < 3; ++i) {
        縮小_JPG[i] = addImage(QStringLiteral("縮小_JPG%1").arg(i + 1), TwipsRect(5250, 75, 315, 315),
                               LibraryPicture(QStringLiteral("縮小_") + looks[i]));
        關閉_JPG[i] = addImage(QStringLiteral("關閉_JPG%1").arg(i + 1), TwipsRect(5610, 75, 315, 315),
                               LibraryPicture(QStringLiteral("關閉_") + looks[i]));
        縮小_JPG[i]->setVisible(i == 0);
        關閉_JPG[i]->setVisible(i == 0);
    }
}

PictureButton* 主視窗::addImage(const QString& name, const QRect& place, const QPixmap& picture) {
    auto* image = new PictureButton({}, this);
    image->setObjectName(name);
    image->setGeometry(place);
    image->setPicture(picture);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

PictureButton* 主視窗::imageAt(const QPoint& pos) const {
    const std::array<PictureButton*, 10> images = {支出按鈕,    分析按鈕,    統計按鈕,    設定功能,    縮小_JPG[0],
                                                   縮小_JPG[1], 縮小_JPG[2], 關閉_JPG[0], 關閉_JPG[1], 關閉_JPG[2]};
    for (PictureButton* image : images)
        if (image->isVisible() && QRect(image->mapTo(this, QPoint(0, 0)), image->size()).contains(pos))
            return image;
    return nullptr;
}

void 主視窗::resizeToMenu() {
    setFixedSize(TwipsSize(WidthTwips, HeightTwips));
}

void 主視窗::startUp() {
    for (const QString& name : OldUpdateMarkers()) {
        QFile::remove(m_ctx.markerFolder + QLatin1Char('/') + name);
#if defined(_WIN32)
        // Earlier versions kept them in the root of drive C; where this user may not remove them there, they stay.
        QFile::remove(QStringLiteral("C:/") + name);
#endif
    }

    if (m_ctx.anotherCopyRunning()) {
        // Ending without a word would leave the user with nothing: the copy that runs shows itself instead.
        m_ctx.askRunningCopyToShow();
        m_ctx.endProgram();
        return;
    }
    // Only now, with the program folder this copy's alone: what a killed run's undo kept of the months.
    RemoveUndoLeftovers(m_ctx.programFolder);

    bool hidden = false;
    if (!QFileInfo(同意視窗::markerPath(m_ctx.programFolder)).isFile()) {
        hidden = true;
        hide();
        auto* terms = new 同意視窗(m_ctx, showMenuCallback());
        terms->setAttribute(Qt::WA_DeleteOnClose);
        openInsteadOfMenu(terms);
    }
    if (!hidden)
        show();

    MakeFolder(SettingsFolderPath(m_ctx.programFolder));
    if (!QFileInfo(SettingsFilePath(m_ctx.programFolder)).isFile()) {
        StartUpdateCheck();
        return;
    }
    // An unreadable file leaves the record as far as it was filled; the empty fields mean no password, look on.
    LoadSettings(m_ctx.programFolder, m_ctx.settings);
    if (HasPassword(m_ctx.settings.ScrambledPassword())) {
        ShowLoginPanel();
        return;
    }
    if (m_ctx.settings.LooksAtStart())
        StartUpdateCheck();
}

void 主視窗::ShowLoginPanel() {
    登入密碼窗->setStoredPassword(m_ctx.settings.ScrambledPassword());
    登入密碼窗->move(0, 0);
    setFixedSize(登入密碼窗->size());
    登入密碼窗->drawOutlines();
    登入密碼窗->show();
    登入密碼窗->raise();
    登入密碼窗->輸入密碼->setFocus();
}

void 主視窗::登入密碼窗_Matched(const QString& typed) {
    replaceOlderPassword(typed);
    resizeToMenu();
    show();
    if (m_ctx.settings.LooksAtStart())
        StartUpdateCheck();
}

void 主視窗::replaceOlderPassword(const QString& typed) {
    // Anyone who reads the settings file can undo the older scrambled form; what was just typed is the password,
    // so its hash takes that place, the rest of the record as it is. Without a hash or a write the older form
    // stays in the file and in the record alike, and the next login tries again: the user is let in either way.
    if (IsPasswordHash(m_ctx.settings.ScrambledPassword()))
        return;
    SettingsRecord replaced = m_ctx.settings;
    replaced.ScrambledPassword() = m_ctx.hashPassword(typed);
    if (replaced.ScrambledPassword().isEmpty() || SaveSettings(m_ctx.programFolder, replaced, *m_ctx.fileFaults))
        return;
    m_ctx.settings = replaced;
}

void 主視窗::StartUpdateCheck() {
    m_update->start();
}

void 主視窗::showMenu() {
    show();
    raise();
    activateWindow();
}

void 主視窗::bringToFront() {
    QWidget* front = isVisible() || !m_openWindow ? this : m_openWindow.data();
    // A menu that the start-up keeps hidden stays so; only a minimised one comes back.
    if (!front->isVisible() && !front->isMinimized())
        return;
    if (front->isMinimized())
        front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->raise();
    front->activateWindow();
}

std::function<void()> 主視窗::showMenuCallback() {
    // A window opened from the menu may outlive it when the program ends.
    return [menu = QPointer<主視窗>(this)] {
        if (menu)
            menu->showMenu();
    };
}

void 主視窗::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

void 主視窗::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    PictureButton* image = imageAt(pos);
    if (image == 支出按鈕 || image == 分析按鈕 || image == 統計按鈕) {
        功能按鈕_MouseDown(image);
    } else if (image == 設定功能) {
        m_settingsPressed = true;
    } else if (image == 縮小_JPG[1] || image == 關閉_JPG[1]) {
        堆疊按鈕_MouseDown(image);
    }
    event->accept();
}

void 主視窗::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    PictureButton* image = imageAt(pos);
    if (image == 設定功能)
        設定功能_MouseMove();
    else if (image && (image == 縮小_JPG[0] || image == 縮小_JPG[2] || image == 關閉_JPG[0] || image == 關閉_JPG[2]))
        堆疊按鈕_MouseMove(image);
    else if (!image && OnBareBackground(this, pos))
        視窗_MouseMove();
    event->accept();
}

void 主視窗::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressedButton)
        功能按鈕_MouseUp();
    else if (m_settingsPressed)
        設定功能_MouseUp();
    event->accept();
}

void 主視窗::changeEvent(QEvent* event) {
    // The same caption in every window state.
    if (event->type() == QEvent::WindowStateChange && windowTitle() != Caption)
        setWindowTitle(Caption);
    QWidget::changeEvent(event);
}

void 主視窗::功能按鈕_MouseDown(PictureButton* button) {
    // The face drawn in the background shows through: the pressed look.
    button->hide();
    m_pressedButton = button;
}

void 主視窗::功能按鈕_MouseUp() {
    PictureButton* button = std::exchange(m_pressedButton, nullptr);
    button->show();
    hide();
    if (button == 支出按鈕)
        openFunctionWindow(new A_1(m_ctx, showMenuCallback()));
    else if (button == 分析按鈕)
        openFunctionWindow(new A_2(m_ctx, showMenuCallback()));
    else
        openFunctionWindow(new 總和(m_ctx, m_summaryState, showMenuCallback()));
}

void 主視窗::設定功能_MouseMove() {
    // The corner drawn in the background shows through: the lit look.
    if (!設定功能->picture().isNull())
        設定功能->setPicture(QPixmap());
}

void 主視窗::設定功能_MouseUp() {
    m_settingsPressed = false;
    auto* window = new SETUP(m_ctx, showMenuCallback(), [menu = QPointer<主視窗>(this)] {
        if (menu)
            menu->StartUpdateCheck();
    });
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QObject::destroyed, this, [this] {
        if (!m_ending && isHidden())
            show();
    });
    openInsteadOfMenu(window);
    hide();
}

void 主視窗::視窗_MouseMove() {
    if (設定功能->picture().isNull())
        設定功能->setPicture(系統圖->picture());
    for (auto* stack : {&縮小_JPG, &關閉_JPG})
        for (int i = 0; i < 3; ++i)
            (*stack)[i]->setVisible(i == 0);
}

void 主視窗::堆疊按鈕_MouseMove(PictureButton* image) {
    if (image == 縮小_JPG[0] || image == 關閉_JPG[0]) {
        auto& stack = image == 縮小_JPG[0] ? 縮小_JPG : 關閉_JPG;
        stack[0]->hide();
        stack[1]->show();
    } else if (image == 縮小_JPG[2]) {
        // The action runs on the move over the pressed picture, without waiting for the release.
        縮小_Action();
    } else if (image == 關閉_JPG[2]) {
        關閉_Action();
    }
}

void 主視窗::堆疊按鈕_MouseDown(PictureButton* image) {
    auto& stack = image == 縮小_JPG[1] ? 縮小_JPG : 關閉_JPG;
    stack[1]->hide();
    stack[2]->show();
}

void 主視窗::縮小_Action() {
    縮小_JPG[2]->hide();
    縮小_JPG[0]->show();
    showMinimized();
}

void 主視窗::關閉_Action() {
    m_ctx.endProgram();
}

void 主視窗::openFunctionWindow(QWidget* window) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A function window closed by other means than its own exits (a window manager's close key) brings the menu
    // back too; otherwise the program would run on with no window at all.
    connect(window, &QObject::destroyed, this, [this] {
        if (!m_ending && isHidden())
            show();
    });
    openInsteadOfMenu(window);
}

void 主視窗::openInsteadOfMenu(QWidget* window) {
    m_openWindow = window;
    window->show();
}
