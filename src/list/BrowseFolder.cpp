/*
 * Hands the request unchanged to the platform's ChooseFolder and returns its answer.
 */
#include "list/BrowseFolder.h"

#include "platform/dialogs.h"

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder)
{
    return ChooseFolder(owner, title, initialFolder);
}
