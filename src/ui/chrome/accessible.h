#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <initializer_list>

class QWidget;

// What a screen reader says for one control of a window, which is found by its object name. `press` makes a
// picture that its window hit-tests itself into a button for the reader: pressing it there runs `press`. `option`
// makes a picture of an option group that is marked by hiding it (the marked look beneath then shows in its place)
// a radio button, checked while hidden, which a reader meets where it stands; pressing it clicks it.
struct ReaderName {
    QStringView objectName;
    QStringView name;
    std::function<void()> press = {};
    bool option = false;
};

// Names one control for a screen reader. A drop-down box lends its name to its edit field and its list, which a
// reader meets on their own.
void NameForReader(QWidget* control, const QString& name);

// Names the controls of `window` for a screen reader, each found among its descendants by object name.
void NameControlsForReader(QWidget* window, std::initializer_list<ReaderName> names);
