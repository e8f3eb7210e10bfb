#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

// Places and sizes of the windows are given in twips; 15 twips are one device-independent pixel.
constexpr int TwipsPerPixel = 15;

constexpr int Twips(int twips) {
    // Rounds to the nearest pixel, halves away from zero, so that 7.5 px becomes 8 on both sides of 0.
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}
constexpr int PixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }
inline QPoint TwipsPoint(int x, int y) { return {Twips(x), Twips(y)}; }
inline QSize TwipsSize(int w, int h) { return {Twips(w), Twips(h)}; }
inline QRect TwipsRect(int x, int y, int w, int h) { return {Twips(x), Twips(y), Twips(w), Twips(h)}; }
