#pragma once

#include <QString>

// How the definition window presents each of the 26 kinds: they differ only in
// the caption, the labels of the five free parameters and, for bank branches
// and cities, the parent they are kept under.
struct DefinitionKindSettings
{
    QString caption;
    QString labels[5];      // "Parametre 1" … unless the kind names them
    int parentKind = -1;    // the kind of the parent choice, -1 for none
    QString parentCaption;  // the label of the parent choice
    bool customsPicker = false; // refund points pick their customs gate into X4
};

// The settings of a TDefinitionType value; the defaults for a number outside them.
DefinitionKindSettings definitionKindSettings(int kind);
