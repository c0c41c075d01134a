// The in-memory network of tests: two queues between a pair of links, hosts found by port.
#include "platform/loopback_link.h"

#include <deque>
#include <map>
#include <vector>

namespace quindle {

namespace {

using Bytes = std::vector<uint8_t>;

// What two connected links share: a queue each way and whether each end is still there.
struct Pipe {
    // Indexed by the receiving side: a link sends into toSide[1 - side_] and receives from
    // toSide[side_].
    std::deque<Bytes> toSide[2];
    // Each end clears its own flag as it leaves; the other end reads it in service and send.
    bool open[2] = {true, true};
};

}  // namespace

class LoopLink;

// Held by shared_ptr from the network and from each link, so a link may outlive the
// LoopbackNetwork that made it. The listeners are plain pointers that own nothing; a link takes
// itself out through unlisten.
struct LoopbackNetwork::State {
    std::function<int64_t()> clock;
    int roundTripMs = 1;
    bool answering = true;
    int attemptMs = 2000;
    std::set<std::string> unknownNames;
    std::map<uint16_t, LoopLink*> listeners;
    int reliableSent = 0;
    int unreliableSent = 0;
};

// One end of a connection, with no thread of its own. host enters the link under its port; connect
// on the other link only notes the port and the time, and that link's service later finds the host
// and calls its answer, which returns the pipe both then share. The host therefore turns Connected
// inside the other link's service call.
class LoopLink final : public NetLink {
public:
    explicit LoopLink(std::shared_ptr<LoopbackNetwork::State> net) : net_(std::move(net)) {}
    // Leaves no pointer to this link among the listeners and lets the peer see that this end has
    // gone.
    ~LoopLink() override {
        close();
        unlisten();
    }

    bool host(uint16_t port) override {
        close();
        unlisten();
        // Checked after unlisten has freed this link's own port, so hosting again on the same port
        // works. port_ must keep its old value until then, as unlisten looks the entry up by it.
        if (net_->listeners.count(port) != 0) {
            lastError_ = "UDP port " + std::to_string(port) + " cannot be opened";
            state_ = LinkState::Failed;
            return false;
        }
        net_->listeners[port] = this;
        port_ = port;
        hosting_ = true;
        state_ = LinkState::Listening;
        return true;
    }

    bool connect(const std::string& hostName, uint16_t port) override {
        close();
        unlisten();
        hosting_ = false;
        if (net_->unknownNames.count(hostName) != 0) {
            lastError_ = "the name " + hostName + " is not known";
            state_ = LinkState::Failed;
            return false;
        }
        port_ = port;
        attemptStart_ = net_->clock();
        state_ = LinkState::Connecting;
        return true;
    }

    void service(int) override {
        if (state_ == LinkState::Connecting) tryToConnect();
        // Runs straight after tryToConnect, so a link turned away without refusal bytes is Closed
        // within the same call. While messages from the departed side are still queued the link
        // stays Connected, so they can be received first.
        if (state_ == LinkState::Connected && pipe_ && !pipe_->open[1 - side_] &&
            pipe_->toSide[side_].empty()) {
            pipe_.reset();
            state_ = LinkState::Closed;
        }
    }

    bool send(const Bytes& bytes, Delivery delivery) override {
        // Fails as soon as the other end has left, even while state still says Connected. Only
        // queued messages are counted, and refusals, which answer pushes itself, are not.
        if (state_ != LinkState::Connected || !pipe_ || !pipe_->open[1 - side_]) return false;
        pipe_->toSide[1 - side_].push_back(bytes);
        ++(delivery == Delivery::Reliable ? net_->reliableSent : net_->unreliableSent);
        return true;
    }

    std::optional<Bytes> receive() override {
        if (!pipe_ || pipe_->toSide[side_].empty()) return std::nullopt;
        Bytes bytes = std::move(pipe_->toSide[side_].front());
        pipe_->toSide[side_].pop_front();
        return bytes;
    }

    LinkState state() const override { return state_; }
    int roundTripMs() const override {
        return state_ == LinkState::Connected ? net_->roundTripMs : 0;
    }
    void setRefusal(Bytes bytes) override { refusal_ = std::move(bytes); }
    int refusedCount() const override { return refused_; }

    void dropPeer() override {
        // hosting_ survives the Closed that service sets when a player leaves, so the host can go
        // back to Listening here and take the next one. Until then, answer refuses newcomers.
        if (!hosting_) {
            close();
            return;
        }
        leavePipe();
        if (state_ != LinkState::Failed && state_ != LinkState::Idle) {
            state_ = LinkState::Listening;
        }
    }

    void close() override {
        leavePipe();
        unlisten();
        // Failed is kept, so the reason in lastError still matches the state.
        if (state_ != LinkState::Idle && state_ != LinkState::Failed) state_ = LinkState::Closed;
    }
    std::string lastError() const override { return lastError_; }

    // A link that connects to this host: the pipe's side 0 is the host's.
    std::shared_ptr<Pipe> answer() {
        auto pipe = std::make_shared<Pipe>();
        if (state_ == LinkState::Listening) {
            pipe_ = pipe;
            side_ = 0;
            state_ = LinkState::Connected;
            return pipe;
        }
        // A game is running (or the other left and the host has not let go yet): told, let go.
        ++refused_;
        // The newcomer gets a pipe of its own whose host end is already shut: it reads the
        // refusal, then its service closes it. The host's current pipe is untouched.
        if (!refusal_.empty()) pipe->toSide[1].push_back(refusal_);
        pipe->open[0] = false;
        return pipe;
    }

private:
    void tryToConnect() {
        // Looked up again on every service, so a host that starts listening during the attempt is
        // still found. The host is tried before the clock: with an attempt begun at 1000 and
        // attemptMs 2000, the link gives up at 3000 only if no host answers then.
        auto found = net_->listeners.find(port_);
        if (net_->answering && found != net_->listeners.end()) {
            pipe_ = found->second->answer();
            side_ = 1;
            state_ = LinkState::Connected;
            return;
        }
        if (net_->clock() - attemptStart_ >= net_->attemptMs) state_ = LinkState::Closed;
    }

    void leavePipe() {
        // The flag is cleared before the reference is dropped; the pipe lives on for the other
        // end, with the messages already sent to it.
        if (pipe_) pipe_->open[side_] = false;
        pipe_.reset();
    }

    void unlisten() {
        if (!hosting_) return;
        auto found = net_->listeners.find(port_);
        if (found != net_->listeners.end() && found->second == this) net_->listeners.erase(found);
        hosting_ = false;
    }

    std::shared_ptr<LoopbackNetwork::State> net_;
    std::shared_ptr<Pipe> pipe_;
    // Means something only while pipe_ is set: 0 for the host, 1 for the link that connected.
    int side_ = 0;
    bool hosting_ = false;
    uint16_t port_ = 0;
    int64_t attemptStart_ = 0;
    LinkState state_ = LinkState::Idle;
    Bytes refusal_;
    int refused_ = 0;
    std::string lastError_;
};

LoopbackNetwork::LoopbackNetwork(std::function<int64_t()> clock)
    : state_(std::make_shared<State>()) {
    state_->clock = std::move(clock);
}
LoopbackNetwork::~LoopbackNetwork() = default;

std::unique_ptr<NetLink> LoopbackNetwork::createLink() {
    return std::make_unique<LoopLink>(state_);
}
void LoopbackNetwork::setRoundTripMs(int ms) { state_->roundTripMs = ms; }
void LoopbackNetwork::setAnswering(bool answering) { state_->answering = answering; }
void LoopbackNetwork::addUnknownName(const std::string& name) { state_->unknownNames.insert(name); }
void LoopbackNetwork::setAttemptMs(int ms) { state_->attemptMs = ms; }
int LoopbackNetwork::reliableSent() const { return state_->reliableSent; }
int LoopbackNetwork::unreliableSent() const { return state_->unreliableSent; }

}  // namespace quindle
