#pragma once

#include <QList>
#include <QString>

// The menu IDs: each is a menu item's tag and the position of its rights in
// LoginInfo.Permissions. The list is also the order and the labels of the
// group-rights window.
struct MenuRightEntry
{
    int id;
    const char *label;    // as the rights window lists it
    const char *menuName; // objectName of the menu item; empty for reserved IDs
};

constexpr int kMenuIdCount = 82; // IDs 0..81

const QList<MenuRightEntry> &menuRightEntries();

// Menu IDs that open a definition window, with the definition kind
// (a TDefinitionType value); -1 for every other ID.
int definitionKindForMenu(int menuId);

// Print-form design items: the document kind (0 special invoice,
// 1 purchase instruction, 2 VAT-off invoice) or -1.
int printFormKindForMenu(int menuId);
