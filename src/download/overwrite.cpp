// The "Overwrite ?" question's rules, apart from any widget.
#include "download/overwrite.h"

#include "core/host.h"
#include "download/modfs.h"

namespace tv {

std::string OverwriteInfoText(std::int64_t oldSize, std::int64_t announcedSize) {
    return "Current:\r\n" + std::to_string(oldSize) + " bytes\r\nNew:\r\n" +
           (announcedSize == 0 ? std::string("unknown") : std::to_string(announcedSize) + " bytes");
}

std::size_t OverwriteCaret(const std::string& path) {
    std::size_t dot = path.rfind('.');
    return dot != std::string::npos && dot >= 1 ? dot : path.size();
}

std::string OverwriteDialog::Ask(const std::string& path, int& runPolicy, const ShowModal& show,
                                 Host* host, const std::string& title) {
    std::string current = path;
    keepBoth_ = false;
    txtName = current;
    caret_ = OverwriteCaret(current);
    for (;;) {
        caption_ = "Overwrite '" + FileNameOfPath(current) + "' ?";
        int button = show ? show(*this) : kOverwriteSkip;
        switch (button) {
            case kOverwriteOverwrite:
            case kOverwriteAll:
                // The old file is replaced when the new one is complete; say
                // now if that is impossible, as deleting it would have failed.
                if (!CanReplaceFile(current) && host) {
                    MsgBox box;
                    box.text = std::string(kOverwriteDeleteFailed) + "\r\n" + current;
                    box.title = title;
                    box.icon = MsgIcon::Critical;
                    host->message(box);
                }
                if (button == kOverwriteAll) runPolicy = kExistsOverwrite;
                return current;
            case kOverwriteRename:
                current = txtName;
                if (FileExistsNonEmpty(current)) continue;
                return current;
            case kOverwriteRetry:
                if (FileExistsNonEmpty(current)) continue;
                return current;
            case kOverwriteKeepBoth:
                keepBoth_ = true;
                return current;
            case kOverwriteSkipAll:
                runPolicy = kExistsSkip;
                return {};
            default:  // Skip, and a window closed without an answer
                return {};
        }
    }
}

}  // namespace tv
