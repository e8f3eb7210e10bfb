// An entry window on a temporary program folder, and month and category files for it.
#pragma once

#include "entry_window.h"
#include "test_context.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace entry_fixture {

inline const QString December = u"2026年12月份支出記錄.txt"_qs;
inline const QString November = u"2026年11月份支出記錄.txt"_qs;
inline const QString Categories = u"開支種類.txt"_qs;

inline QString Line(const QString& day, const QString& category, const QString& content, const QString& amount,
                    const QString& remark = {}) {
    return u"\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"12\",\"12\",\"vx\"\r\n"_qs.arg(day, category, content, amount,
                                                                                 remark);
}

inline QString CategoryLines(const QStringList& names) {
    QString text;
    for (const QString& name : names)
        text += u'"' + name + u"\"\r\n"_qs;
    return text;
}

// Picks an item of a drop-down box from its open list, as the user does with the mouse.
inline void PickFromList(QComboBox* box, int index) {
    box->showPopup();
    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
}

// One open entry window on a temporary program folder, closed at the end with no step left pending.
struct Window {
    explicit Window(TestContext& tc) : window(new A_1(tc.ctx(), tc.showMenu())) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
    }
    ~Window() {
        if (window) {
            for (QTimer* timer : window->findChildren<QTimer*>())
                timer->stop();
            window->close();
        }
    }
    template <class T = QWidget> T* get(const QString& name) const {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QLineEdit* box(const QString& name) const { return get<QLineEdit>(name); }
    QListView* list() const { return get<QListView>(u"支出清單"_qs); }
    QListWidget* categories() const { return get<QListWidget>(u"分類清單"_qs); }
    QAbstractButton* button(const QString& name) const { return get<QAbstractButton>(name); }
    QTimer* timer(const QString& name) const { return get<QTimer>(name); }
    // No step pending. The quiet line fading after its few seconds is no step: nothing waits for it.
    bool idle() const {
        const auto timers = window->findChildren<QTimer*>();
        return std::none_of(timers.begin(), timers.end(),
                            [](QTimer* t) { return t->isActive() && t->objectName() != u"收起提示"; });
    }
    QStringList lines() const {
        QStringList out;
        const QAbstractItemModel* model = list()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            out.append(model->index(i, 0).data().toString());
        return out;
    }
    void clickLine(QListWidget* widget, int row) const {
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(row)).center());
    }
    void clickLine(int position) const {
        QListView* view = list();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(position, 0)).center());
    }
    void clickCategory(int row) const { clickLine(categories(), row); }
    void chooseMode(int index) const { button(u"功能選擇(%1)"_qs.arg(index))->click(); }
    // A press and a release at the middle of a control, as a click of the user.
    static void pressRelease(QWidget* widget, QPoint at = {}) {
        if (at.isNull())
            at = widget->rect().center();
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }
    void click(const QString& name) const { pressRelease(get(name)); }
    // The hot-spot 數字按鈕(index) of the keypad 數字框.
    void key(int index) const { pressRelease(get(u"數字按鈕(%1)"_qs.arg(index))); }

    QPointer<A_1> window;
};

} // namespace entry_fixture

using namespace entry_fixture;
