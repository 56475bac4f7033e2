// The one small interface behind every Re-Route target, the accessors of the
// adapters (one file each), and what the object-based ones share.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reroute/reroute.h"
#include "reroute/windows/automation.h"

namespace tv {

class ReRouteAdapter {
  public:
    virtual ~ReRouteAdapter() = default;
    // Whether the target is installed: 1 or 0, without any message.
    virtual int probe(ReRoute& r) const = 0;
    // One non-empty address (per-address targets) or the whole list (list
    // targets, which use the address only to tell a probe from a hand-over).
    virtual int handOver(ReRoute& r, const std::string& address,
                         const std::string& referer) const = 0;
};

const ReRouteAdapter& FdmAdapter();
const ReRouteAdapter& DlExpertAdapter();
const ReRouteAdapter& DownloadExpressAdapter();
const ReRouteAdapter& WinGetAdapter();
const ReRouteAdapter& WackGet11Adapter();
const ReRouteAdapter& WackGet122Adapter();
const ReRouteAdapter& DapAdapter();
const ReRouteAdapter& DownloadMageAdapter();
const ReRouteAdapter& FlashGetAdapter();
const ReRouteAdapter& MassDownloaderAdapter();
const ReRouteAdapter& NetTransportAdapter();
const ReRouteAdapter& FdnlAdapter();
const ReRouteAdapter& LeechGetAdapter();
const ReRouteAdapter& Aria2Adapter();
const ReRouteAdapter& UGetAdapter();
const ReRouteAdapter& KGetAdapter();
const ReRouteAdapter& WgetAdapter();

// The probe of an object-based target: the object can be created (and is
// released at once).
int ProbeObject(ReRoute& r, const std::string& progId, const std::string& displayName);

// The calls on one created object. After the first call that fails nothing
// more is called; result() then reports it as an unexpected error and gives 0.
class ObjectCalls {
  public:
    ObjectCalls(ReRoute& r, AutomationObject& object, std::string displayName)
        : r_(r), object_(object), displayName_(std::move(displayName)) {}
    void set(const std::string& property, const AutoValue& value);
    void call(const std::string& method, const std::vector<AutoValue>& args);
    int result(int whenAllWorked);

  private:
    ReRoute& r_;
    AutomationObject& object_;
    std::string displayName_;
    AutoError error_;
};

// An object-based target that takes one address a call: the object is
// created for the address, then `method` is called with the address, the
// referer and a third argument that the target fixes.
class SingleCallAdapter : public ReRouteAdapter {
  public:
    SingleCallAdapter(const char* progId, const char* name, const char* method, AutoValue third)
        : progId_(progId), name_(name), method_(method), third_(std::move(third)) {}
    int probe(ReRoute& r) const override;
    int handOver(ReRoute& r, const std::string& address, const std::string& referer) const override;

  private:
    const char* progId_;
    const char* name_;
    const char* method_;
    AutoValue third_;
};

// What the Linux targets share: the rows as full addresses fit to hand to
// another program, and the log line for a row that is not one.
struct HandOverList {
    std::vector<std::string> addresses;  // escaped for another program
    bool complete = true;                // false when a row was left out
};
// The full addresses (rule D) of every row, bytes that are not printable
// ASCII written as %XX; a row that still is no full address is logged as not
// handed to `shortName` and left out.
HandOverList CollectFullAddresses(ReRoute& r, const std::string& shortName);
// Bytes below 0x21, 0x7F and above become %XX, so an address is one clean
// word on a command line or in a list file and plain ASCII in JSON.
std::string EscapeForHandOver(const std::string& address);

// The addresses in runs of at most maxCount and about maxBytes each (a run
// holds at least one), so no command line outgrows what the system takes.
std::vector<std::vector<std::string>> SplitIntoRuns(const std::vector<std::string>& addresses,
                                                    std::size_t maxCount, std::size_t maxBytes);

// A Linux target's executable is missing: why, for the probe, or the
// not-installed message at a hand-over.
int ProgramMissing(ReRoute& r, const std::string& program, const std::string& name, bool handOver);

}  // namespace tv
