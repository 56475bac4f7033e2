// The File menu's list file and import/export commands without a window:
// Open, Append and Save of list files, the HTML export, the HTML, clipboard
// and site-map imports. They reach the main window through ListIoEnv and the
// desktop (file dialogs, clipboard, boxes, busy pointer) through the host.
#pragma once

#include <string>
#include <string_view>

#include "listio/htmlexport.h"

namespace tv {

class Host;
class LinkList;
class ProgressSink;

inline constexpr const char* kListFileFilter =
    "tarvik listfiles|*.tls|text files|*.txt|all files|*.*";
inline constexpr const char* kListFileExtension = ".tls";
inline constexpr const char* kItMapFilter = "Intellitemper Map|*.map|all files|*.*";
inline constexpr const char* kExportHtmlExtension = ".html";

// The filter of the HTML import and the export: two fixed entries around
// "*" + the text types with every "," replaced by ";*" (".php,/" gives
// "*.php;*/").
std::string HtmlFileFilter(std::string_view textTypes);

// What the commands need from the main window.
class ListIoEnv {
  public:
    virtual ~ListIoEnv() = default;

    // The main window's State property: writing 0 or 2 also shows the ready
    // status.
    virtual int State() const = 0;
    virtual void setState(int state) = 0;

    virtual LinkList& links() = 0;
    // Hidden while many rows go in, shown once at the end.
    virtual void setLinksVisible(bool visible) { (void)visible; }
    // SetResetList: the list becomes the filter pad's reset copy and, when it
    // is not empty, the State becomes 2.
    virtual void SetResetList() = 0;
    // Every row was replaced by rows the user chose (a list file opened).
    virtual void listReplacedByUser() {}

    virtual ProgressSink& statusBar() = 0;
    virtual void Interface_Status(const std::string& text) = 0;
    virtual void Interface_StatusReady() = 0;
    virtual void Interface_Statusbar_Resize(int percent) = 0;

    // The BASE box, the address box, the program folder (ends in "/").
    virtual std::string base() const = 0;
    virtual std::string pageAddress() const = 0;
    virtual std::string programFolder() const = 0;
    // Scanner_TextTypes of the settings.
    virtual std::string textTypes() const = 0;

    // doTextScan (text, replace or add) and SourceView_Fill of the Get flow.
    virtual void doTextScan(const std::string& text, bool add) = 0;
    virtual void SourceView_Fill(const std::string& text) = 0;

    // frmExportHtml, modal: shows `options` (the title set anew), lets the
    // user change them and stores what the boxes hold back into them, after
    // either button. True for "ok". Without a window: "cancel".
    virtual bool showExportHtml(ExportHtmlOptions& options) {
        (void)options;
        return false;
    }
};

class ListIo {
  public:
    ListIo(Host& host, ListIoEnv& env) : host_(host), env_(env) {}

    // The menu items (zmFlist 0, 1, 2, 4, 5, 6, 7). The caller checks that
    // they are enabled.
    void OpenListfile();  // "&Open Listfile..."
    // Open Listfile's work on a file chosen elsewhere (the command line).
    void OpenListfileAt(const std::string& path);
    void AppendListfile();  // "A&ppend Listfile..."
    void SaveListfile();    // "&Save Listfile as..."
    void ExportHtmlFile();  // "&Export HTML File..."
    void ImportHtmlFile();  // "&Import HTML File..."
    void Task_ImportClipboard();
    void ImportMapFile();  // "Import Intellitamper Map File..."
    // The clipboard import's work on any piece of HTML (text dropped from a
    // browser too): scanned with every parse mode under `caption`, its links
    // replace the list or, with `add`, follow its rows without duplicates.
    void ImportHtmlText(std::string text, bool add, const std::string& caption);

    // Shows the export dialog and writes the page; false when cancelled or
    // when the file could not be written (that is reported).
    bool Task_ExportHtml(const std::string& path);

    // The export dialog's values, kept for the run.
    ExportHtmlOptions& exportOptions() { return exportOptions_; }

  private:
    void openList(bool append);
    void loadList(const std::string& path, bool append);

    Host& host_;
    ListIoEnv& env_;
    ExportHtmlOptions exportOptions_;
};

}  // namespace tv
