#include "list/BrowseFolder.h"

#include "platform/dialogs.h"

std::string BrowseForFolder(QWidget* owner, const std::string& title, const std::string& initialFolder)
{
    return ChooseFolder(owner, title, initialFolder);
}
