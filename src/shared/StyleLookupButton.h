#pragma once

#include <QPixmap>

class QAbstractButton;

// The session's look-up glyph (ImgLookup), decoded once.
const QPixmap &LookupGlyph();

// Look-up button look: the glyph, the hand cursor, 31×22.
void StyleLookupButton(QAbstractButton *Button);
