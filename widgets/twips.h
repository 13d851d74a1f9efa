#pragma once

#include <QRect>

namespace orinote {

// Layouts are given in twips; 15 twips are one logical pixel.
constexpr int TwipsToPixels(int twips)
{
    return twips / 15;
}

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace orinote
