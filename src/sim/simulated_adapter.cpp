#include "sim/simulated_adapter.h"

#include <atomic>

#include "platform/hid_interface_path.h"
#include "platform/os_errors.h"

namespace tarvik::sim {
namespace {

constexpr std::uint16_t kVendor = 0x0E3A;
constexpr std::uint16_t kProduct = 0xB370;

std::string nextInterfacePath() {
    static std::atomic<int> instances{0};
    const std::string node = "sim:tarvik-adapter-" + std::to_string(++instances);
    return MakeHidInterfacePath(node, kVendor, kProduct);
}

}  // namespace

SimulatedAdapter::SimulatedAdapter() : interfacePath_(nextInterfacePath()) {
    WriteConfigBlock(model_.flash(), kDiagnoseFirmwareVersion[0], kDiagnoseFirmwareVersion[1],
                     kDiagnoseFirmwareVersion[2]);
    thread_ = std::thread([this] { serve(); });
}

SimulatedAdapter::~SimulatedAdapter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        unplugLocked();
        wake_.raise();
    }
    thread_.join();
}

void SimulatedAdapter::setWorkingMode(std::uint8_t mode) {
    std::lock_guard lock(mutex_);
    model_.setWorkingMode(mode);
}

std::uint8_t SimulatedAdapter::workingMode() const {
    std::lock_guard lock(mutex_);
    return model_.workingMode();
}

void SimulatedAdapter::setOtherFirmwareMode(std::uint8_t mode) {
    std::lock_guard lock(mutex_);
    model_.setOtherFirmwareMode(mode);
}

void SimulatedAdapter::setEnumerationData(std::vector<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    model_.setEnumerationData(std::move(data));
}

void SimulatedAdapter::setFirmwareVersion(std::uint8_t major, std::uint8_t minor,
                                          std::uint8_t patch) {
    std::lock_guard lock(mutex_);
    WriteConfigBlock(model_.flash(), major, minor, patch);
}

void SimulatedAdapter::loadFlash(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (bytes.size() > kFlashSize || !FlashModel::contains(address, length)) return;
    std::lock_guard lock(mutex_);
    model_.flash().load(address, bytes.data(), length);
}

std::vector<std::uint8_t> SimulatedAdapter::readFlash(std::uint32_t address,
                                                      std::uint32_t length) const {
    if (!FlashModel::contains(address, length)) return {};
    std::lock_guard lock(mutex_);
    return model_.flash().read(address, length);
}

void SimulatedAdapter::editModel(const std::function<void(AdapterModel&)>& edit) {
    std::lock_guard lock(mutex_);
    edit(model_);
}

std::int32_t SimulatedAdapter::keepFlashInFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    return model_.flash().keepInFile(path);
}

void SimulatedAdapter::setFault(std::uint64_t exchange, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[exchange] = fault;
}

void SimulatedAdapter::setLatency(std::chrono::microseconds latency) {
    std::lock_guard lock(mutex_);
    latency_ = latency;
}

void SimulatedAdapter::setLatencyAt(std::uint64_t exchange, std::chrono::microseconds latency) {
    std::lock_guard lock(mutex_);
    latencyAt_[exchange] = latency;
}

void SimulatedAdapter::setInstallationPendingTime(std::chrono::milliseconds time) {
    std::lock_guard lock(mutex_);
    pendingTime_ = time;
}

void SimulatedAdapter::setPlugListener(PlugListener listener) {
    std::lock_guard lock(mutex_);
    plugListener_ = std::move(listener);
}

std::int32_t SimulatedAdapter::plug() {
    std::lock_guard lock(mutex_);
    if (plugged_) return 0;
    if (const std::int32_t r = ReportPipe::Make(&pipe_); r != 0) return r;
    plugged_ = true;
    plugTime_ = Clock::now();
    model_.pluggedIn();
    wake_.raise();
    if (plugListener_) plugListener_(true);
    return 0;
}

void SimulatedAdapter::unplug() {
    std::lock_guard lock(mutex_);
    unplugLocked();
}

std::int32_t SimulatedAdapter::replug() {
    unplug();
    return plug();
}

bool SimulatedAdapter::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

bool SimulatedAdapter::installationPending() const {
    std::lock_guard lock(mutex_);
    return plugged_ && Clock::now() - plugTime_ < pendingTime_;
}

std::uint64_t SimulatedAdapter::exchangeCount() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

std::int32_t SimulatedAdapter::open(const std::string& interfacePath, ReportDirection direction,
                                    ReportHandle* handle, ReportNumbering* numbering) {
    *handle = kNoReportHandle;
    *numbering = ReportNumbering::Unnumbered;
    if (UpperCaseAscii(interfacePath) != UpperCaseAscii(interfacePath_)) return kErrorFileNotFound;
    std::lock_guard lock(mutex_);
    if (!plugged_) return kErrorFileNotFound;
    return pipe_->openHostEnd(direction, handle);
}

void SimulatedAdapter::unplugLocked() {
    if (!plugged_) return;
    plugged_ = false;
    // Every host handle sees the device gone at once; the adapter's thread lets go of the pipe
    // when its wait on it ends.
    pipe_->shut();
    pipe_.reset();
    wake_.raise();
    if (plugListener_) plugListener_(false);
}

void SimulatedAdapter::serve() {
    for (;;) {
        std::shared_ptr<ReportPipe> pipe;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            pipe = pipe_;
        }
        if (!pipe) {
            wake_.wait();
            continue;
        }
        switch (pipe->waitForRequest(wake_)) {
            case ReportPipe::Event::kRequest:
                handleRequest(pipe);
                break;
            case ReportPipe::Event::kGone: {
                std::lock_guard lock(mutex_);
                if (pipe_ == pipe) unplugLocked();
                break;
            }
            case ReportPipe::Event::kWoken:
                break;
        }
    }
}

void SimulatedAdapter::handleRequest(const std::shared_ptr<ReportPipe>& pipe) {
    std::uint8_t request[kReportSize + 1];
    Clock::time_point arrival;
    const std::int64_t size = pipe->receive(request, sizeof request, &arrival);
    std::optional<Fault> fault;
    std::chrono::microseconds latency;
    {
        std::lock_guard lock(mutex_);
        if (size <= 0 || pipe_ != pipe) return;
        const std::uint64_t k = ++exchanges_;
        if (auto f = faults_.find(k); f != faults_.end()) fault = f->second;
        const auto l = latencyAt_.find(k);
        latency = l != latencyAt_.end() ? l->second : latency_;
        if (fault == Fault::Unplug) {
            unplugLocked();
            return;
        }
    }
    if (fault == Fault::NoAnswer) return;
    if (!waitUntil(arrival + latency, pipe)) return;

    WireAnswer wire;
    {
        std::lock_guard lock(mutex_);
        if (pipe_ != pipe) return;
        std::uint8_t answer[kReportSize];
        if (!model_.answer(request, static_cast<std::size_t>(size), answer, !fault)) return;
        wire = ShapeAnswer(answer, fault);
    }
    pipe->send(wire.bytes, wire.size);
}

bool SimulatedAdapter::waitUntil(Clock::time_point deadline,
                                 const std::shared_ptr<ReportPipe>& pipe) {
    while (!SleepUntil(deadline, wake_)) {
        std::lock_guard lock(mutex_);
        if (stopping_ || pipe_ != pipe) return false;
    }
    return true;
}

}  // namespace tarvik::sim
