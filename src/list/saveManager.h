#pragma once

// List-file export and import for the window (TSaveManager).

#include "core/tobject.h"

#include <QString>

#include <memory>

class TJclSimpleXML;
class TVirtualStringTree;

// Writes the whole queue to a list file (export) and appends the items of a
// list file to the queue (import).
class TSaveManager : public TObject
{
public:
    // Tree is not owned; Document is made here and reused by every import.
    // Between imports, and after every export, it is empty and in the list
    // file format.
    explicit TSaveManager(TVirtualStringTree* ATree);
    ~TSaveManager() override;

    TVirtualStringTree* Tree = nullptr;
    const std::unique_ptr<TJclSimpleXML> Document;

    // Writes every item, in list order, in the list file format. The earlier
    // file of that name is replaced only once the new one is complete; when
    // the file cannot be written it stays as it was (EFCreateError for a new
    // file, EFOpenError for an existing one).
    void SaveList(const QString& FileName);

    // Appends the file's items after the existing ones, each waiting. A name
    // that no file has does nothing. A file that cannot be read (EFOpenError)
    // or is not well-formed (EJclSimpleXMLError) adds nothing; a format that
    // is not a decimal integer (EConvertError) stops the import at that item.
    void LoadList(const QString& FileName);
};

extern TSaveManager* GSaveManager;
