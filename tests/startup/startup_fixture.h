/*
 * Writes the acceptance and settings files of a program folder, starts the main window on them,
 * and finds or deletes the top-level windows that come up. The files must be written before Start,
 * and the caller owns the window it returns.
 */
#pragma once

#include "main_window.h"
#include "test_context.h"

#include <QApplication>
#include <QStringList>
#include <memory>

// A program folder prepared for a start, and the start itself.
inline void WriteAcceptance(TestContext& t) {
    t.writeBytes(QStringLiteral("已經同意使用條約"), "\"accepted\"\r\n");
}

inline void WriteSettings(TestContext& t, const QString& field0, const QString& field1 = {}) {
    QStringList fields(12);
    fields[0] = field0;
    fields[1] = field1;
    QString line;
    for (int i = 0; i < 12; ++i)
        line += (i ? QStringLiteral(",\"") : QStringLiteral("\"")) + fields[i] + QLatin1Char('"');
    t.writeBytes(QStringLiteral("設定/設定記錄.bat"), Cp950(line + QStringLiteral("\r\n")));
}

inline std::unique_ptr<主視窗> Start(TestContext& t) {
    auto window = std::make_unique<主視窗>(t.ctx());
    window->startUp();
    return window;
}

// Null when no top-level window has both the name and the type T; a match by name alone is passed
// over.
template <typename T = QWidget> T* TopLevel(const QString& objectName) {
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets)
        if (w->objectName() == objectName)
            if (auto* found = dynamic_cast<T*>(w))
                return found;
    return nullptr;
}

// Deletes every top-level window that a test left behind.
inline void DeleteTopLevels() {
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets)
        if (!w->parentWidget() && !w->inherits("QMenu"))
            delete w;
    // Windows closed with deleteLater() are removed only by this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
