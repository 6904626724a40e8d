#pragma once

// What a screen reader learns of the platform layer's own controls.

#include <QAccessible>
#include <QString>

class QObject;
class QWidget;
class TPopupMenuWindow;
class TVirtualStringTree;
struct TVirtualNode;

// What a screen reader learns of the platform's own controls: labels as
// static text, the list control as a table of rows and cells, an open popup
// menu with its items. Each such control calls this when it is made, so the
// interfaces are known before anybody asks for them.
void InstallPlatformAccessibility();

// Leaves a widget out of what a screen reader is shown of its parent: for a
// caption that only repeats the name of the control it lies over.
void SetAccessibleHidden(QWidget* widget);

// The role a screen reader is told for a control whose kind depends on its
// use (an image button used as a page tab); the control's own interface
// reads it with AccessibleRoleOf, `fallback` when none was set.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);
QAccessible::Role AccessibleRoleOf(const QWidget* widget, QAccessible::Role fallback);

// A caption as it is read out: without its "&" markers.
QString AccessibleCaption(const QString& caption);

// Change notices for screen readers; each does nothing for an object nobody
// has asked about yet, where that costs work.
void NotifyAccessibleNameChanged(QObject* object);
void NotifyAccessibleDescriptionChanged(QObject* object);

// The list control's side. A row's texts may have changed (status, format,
// folder): the cells whose text differs from what was last read out are
// announced.
void AccessibleListNodeChanged(TVirtualStringTree* tree, TVirtualNode* node);
// Rows were added or removed; announced once the current event is handled,
// so a long import is one notice.
void AccessibleListRowsChanged(TVirtualStringTree* tree);
void AccessibleListNodeFreed(const TVirtualStringTree* tree, TVirtualNode* node);
// The focused or selected row changed.
void AccessibleListFocusChanged(TVirtualStringTree* tree, TVirtualNode* node);
void AccessibleListSelectionChanged(TVirtualStringTree* tree, TVirtualNode* node);

// The highlighted item of an open popup menu changed.
void AccessibleMenuSelectionChanged(TPopupMenuWindow* window, int index);
