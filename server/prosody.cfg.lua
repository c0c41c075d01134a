-- The meeting service's XMPP half: players log in anonymously, the host makes a private room
-- named by its code, the guest joins it, and the two swap their network candidates in it.
-- Both ask here for short-lived TURN credentials of the coturn beside it (turnserver.conf).
-- scripts/meeting-server rewrites the "local" lines below for a server on this machine; on a
-- public host, set them by hand (README, "Run a meeting server").

local domain = "meeting.example.org"            -- the name players give the game
local turn_host = "meeting.example.org"         -- where coturn listens (a name or an address)
local turn_port = 3478
-- The same secret as static-auth-secret in turnserver.conf; keep this file unreadable to others.
local turn_secret = "replace with the output of: openssl rand -hex 32"
local certificate = "/etc/prosody/certs/meeting.example.org.crt"
local key = "/etc/prosody/certs/meeting.example.org.key"
local client_port = 5222
local client_interfaces = { "*" }
local state = "/var/lib/prosody"
local pid = "/run/prosody/prosody.pid"
local log_file = "/var/log/prosody/prosody.log"

data_path = state
certificates = state
pidfile = pid
log = { info = log_file }

-- Only what the meeting uses: no server-to-server, no HTTP, no registration, no admin shell.
modules_enabled = { "tls", "saslauth", "disco", "ping", "limits", "turn_external" }
modules_disabled = { "s2s", "http", "bosh", "websocket", "register", "admin_telnet", "offline" }
s2s_ports = {}
http_ports = {}
https_ports = {}
component_ports = {}
c2s_ports = { client_port }
c2s_interfaces = client_interfaces
c2s_require_encryption = true
allow_registration = false

-- A stanza is a few hundred bytes; Nagle's delay would add a round trip's worth to each.
network_settings = { nagle = false }

-- Client connections are rate-limited; the meeting sends a handful of stanzas.
limits = {
    c2s = { rate = "8kb/s", burst = "4s" };
}
c2s_stanza_size_limit = 16384

-- Relay credentials live for a meeting of many rounds.
turn_external_host = turn_host
turn_external_port = turn_port
turn_external_secret = turn_secret
turn_external_ttl = 4 * 3600

VirtualHost (domain)
    authentication = "anonymous"
    ssl = { certificate = certificate, key = key }

-- Rooms: private, gone with their last occupant, no history, the creator their owner. Every
-- room starts locked until its owner submits the instant-room form.
Component ("rooms." .. domain) "muc"
    restrict_room_creation = false
    muc_room_locking = true
    muc_room_lock_timeout = 60
    muc_room_default_public = false
    muc_room_default_persistent = false
    muc_room_default_members_only = false
    muc_room_default_public_jids = false
    muc_room_default_history_length = 0
    max_history_messages = 0
    muc_tombstones = false
