// MainListIo: the main window's side of the File menu's list files, imports
// and HTML export, and of the filename generator. It is the window as those
// two rooms see it (ListIoEnv, GeneratorEnv): the list, the State, the status
// bar, the BASE and the page address, the text scan of Get, the export
// dialog through its link. It owns the commands and the generator, and keeps
// the menu items' State rules in front of the commands, so a key that was
// enabled when its menu last opened does nothing once the State forbids it.
#pragma once

#include <string>

#include "listio/listio.h"
#include "tools/filenamegen.h"

namespace tv {

class MainController;

class MainListIo : public ListIoEnv, public GeneratorEnv {
  public:
    explicit MainListIo(MainController& controller);

    // The File menu's items; those that start something only in the States
    // that allow it.
    void OpenListfile();
    // Open Listfile on a file named on the command line.
    void OpenListfileAt(const std::string& path);
    void AppendListfile();
    void SaveListfile() { io_.SaveListfile(); }
    void ExportHtmlFile();
    void ImportHtmlFile();
    void Task_ImportClipboard();
    void ImportMapFile() { io_.ImportMapFile(); }
    bool Task_ExportHtml(const std::string& path) { return io_.Task_ExportHtml(path); }

    ListIo& io() { return io_; }
    FilenameGenerator& generator() { return generator_; }

    // ListIoEnv and GeneratorEnv (the members both declare serve both)
    int State() const override;
    void setState(int state) override;
    LinkList& links() override;
    void setLinksVisible(bool visible) override;
    void SetResetList() override;
    void listReplacedByUser() override;
    ProgressSink& statusBar() override;
    void Interface_Status(const std::string& text) override;
    void Interface_StatusReady() override;
    void Interface_Statusbar_Resize(int percent) override;
    std::string base() const override;
    std::string pageAddress() const override;
    std::string programFolder() const override;
    std::string textTypes() const override;
    void doTextScan(const std::string& text, bool add) override;
    void SourceView_Fill(const std::string& text) override;
    bool showExportHtml(ExportHtmlOptions& options) override;
    void Interface_Set_State(int state) override;

  private:
    MainController& c_;
    ListIo io_;
    FilenameGenerator generator_;
};

}  // namespace tv
