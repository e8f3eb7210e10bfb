#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// 圖庫: the one store of the shared button pictures, each in its normal, lit and pressed look:
// "關閉_凸" "關閉_亮" "關閉_凹" (a white cross on red, 315 × 315 twips), "縮小_凸" "縮小_亮" "縮小_凹" (a white bar
// on blue, 315 × 315), "小離開(0)" "小離開(1)" "小離開(2)" (the leave door marked EXIT, 1005 × 975: closed, opening,
// pressed), "Excel_凸" "Excel_亮" "Excel_凹" "Excel_灰" (the spreadsheet button, 315 × 315).
// Rendered once, at their own size, the first time they are asked for. An unknown name gives a null pixmap.
QPixmap LibraryPicture(const QString& name);

// Every name that the library holds, in a fixed order.
QStringList LibraryPictureNames();
