-- Wireshark dissector for the Tolva transport (TVLINK64, docs/transport.md)
-- and the library's commands. Load it with
--
--   tshark -X lua_script:tools/dissector/tolva.lua -r capture.pcap
--
-- or copy this folder's two files into Wireshark's personal plugins folder.
-- It takes TCP streams on the ports of the "ports" preference (5005, the
-- terminals' port, and 7000, the relay's) and, by a heuristic, any TCP
-- stream whose first bytes are a packet start (A5 5A) and a known kind.
-- docs/dissector.md lists its fields.

local here = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or ""
local commands = dofile(here .. "tolva_commands.lua")

local tolva = Proto("tolva", "Tolva terminal transport")

local HEADER = 16
local TRAILER = 4
local FLAG_LAST = 0x01
local FLAG_SEALED = 0x02
local TAG = 16

local kinds = {
  [0x01] = "command", [0x02] = "reply", [0x03] = "data", [0x04] = "block",
  [0x10] = "hello", [0x11] = "challenge", [0x12] = "response", [0x13] = "welcome",
  [0x14] = "refused", [0x18] = "power-on", [0x20] = "ACK", [0x21] = "NAK",
  [0x30] = "relay register", [0x31] = "relay connect", [0x32] = "relay incoming",
  [0x33] = "relay accept", [0x34] = "relay result", [0x35] = "relay query",
  [0x36] = "relay challenge", [0x37] = "relay proof",
}
local refused_reasons = { [1] = "key", [2] = "protocol version" }
local relay_statuses = {
  [0] = "OK", [1] = "relay unreachable", [2] = "not registered", [3] = "key refused",
  [4] = "no answer", [5] = "bad argument", [6] = "protocol", [7] = "device id in use",
  [8] = "registration refused",
}
local command_names = {}
for code, entry in pairs(commands) do command_names[code] = entry[1] end

local f = {
  start = ProtoField.uint16("tolva.start", "Start bytes", base.HEX),
  kind = ProtoField.uint8("tolva.kind", "Kind", base.HEX, kinds),
  flags = ProtoField.uint8("tolva.flags", "Flags", base.HEX),
  flag_last = ProtoField.bool("tolva.flags.last", "Last segment of a block", 8, nil, FLAG_LAST),
  flag_sealed = ProtoField.bool("tolva.flags.sealed", "Sealed", 8, nil, FLAG_SEALED),
  sequence = ProtoField.uint32("tolva.sequence", "Sequence number", base.DEC),
  length = ProtoField.uint32("tolva.length", "Payload length", base.DEC),
  link_counter = ProtoField.uint16("tolva.link_counter", "Link counter", base.DEC),
  reserved = ProtoField.uint16("tolva.reserved", "Reserved", base.HEX),
  crc = ProtoField.uint32("tolva.crc", "CRC-32C", base.HEX),
  crc_status = ProtoField.string("tolva.crc.status", "CRC status"),
  -- Which command an answer, a data phase or a block belongs to (same
  -- sequence number earlier in the stream).
  answers = ProtoField.uint16("tolva.answers", "Belongs to command", base.HEX, command_names),
  -- Sealed packets: the payload as it travels, never opened here.
  ciphertext = ProtoField.bytes("tolva.sealed.ciphertext", "Ciphertext"),
  seal_tag = ProtoField.bytes("tolva.sealed.tag", "Authentication tag"),
  -- The exchange.
  code = ProtoField.uint16("tolva.command.code", "Command", base.HEX, command_names),
  sub_code = ProtoField.uint16("tolva.command.sub_code", "Sub-code", base.DEC),
  parameter = ProtoField.uint32("tolva.command.parameter", "Parameter", base.DEC),
  enroll = ProtoField.uint32("tolva.command.enroll_number", "Enroll number", base.DEC),
  backup = ProtoField.uint8("tolva.command.backup_number", "Backup number", base.DEC),
  word = ProtoField.uint16("tolva.reply.word", "Result word", base.DEC),
  reply_zero = ProtoField.uint16("tolva.reply.reserved", "Reserved", base.HEX),
  value = ProtoField.uint32("tolva.reply.value", "Reply value", base.DEC),
  data = ProtoField.bytes("tolva.data", "Data"),
  data_length = ProtoField.uint32("tolva.data.length", "Data length", base.DEC),
  block_total = ProtoField.uint32("tolva.block.total", "Block length", base.DEC),
  block_offset = ProtoField.uint32("tolva.block.offset", "Segment offset", base.DEC),
  block_count = ProtoField.uint32("tolva.block.count", "Segment bytes", base.DEC),
  block_bytes = ProtoField.bytes("tolva.block.bytes", "Block bytes"),
  -- Opening a link.
  version = ProtoField.uint32("tolva.hello.version", "Protocol version", base.DEC),
  tag = ProtoField.uint32("tolva.opening.tag", "Opening tag", base.HEX),
  host_nonce = ProtoField.bytes("tolva.hello.nonce", "Host nonce"),
  host_key = ProtoField.bytes("tolva.hello.public_key", "Host public key (X25519)"),
  terminal_nonce = ProtoField.bytes("tolva.challenge.nonce", "Terminal nonce"),
  terminal_key = ProtoField.bytes("tolva.challenge.public_key", "Terminal public key (X25519)"),
  host_proof = ProtoField.bytes("tolva.response.proof", "Host proof"),
  terminal_proof = ProtoField.bytes("tolva.welcome.proof", "Terminal proof"),
  keyed = ProtoField.bool("tolva.welcome.keyed", "Keyed: every later packet is sealed"),
  reason = ProtoField.uint32("tolva.refused.reason", "Reason", base.DEC, refused_reasons),
  -- The relay's set-up.
  device_id = ProtoField.uint32("tolva.relay.device_id", "Device id", base.HEX),
  token = ProtoField.uint32("tolva.relay.token", "Token", base.HEX),
  status = ProtoField.uint32("tolva.relay.status", "Status", base.DEC, relay_statuses),
  devices = ProtoField.uint32("tolva.relay.devices", "Registered devices", base.DEC),
  relay_nonce = ProtoField.bytes("tolva.relay.nonce", "Relay nonce"),
  relay_proof = ProtoField.bytes("tolva.relay.proof", "Registration proof"),
  text = ProtoField.string("tolva.note", "Note"),
}
local field_list = {}
for _, field in pairs(f) do field_list[#field_list + 1] = field end
tolva.fields = field_list

local ef_short = ProtoExpert.new("tolva.short", "Payload shorter than its kind needs",
  expert.group.MALFORMED, expert.severity.ERROR)
local ef_crc = ProtoExpert.new("tolva.crc.bad", "CRC-32C does not match",
  expert.group.CHECKSUM, expert.severity.ERROR)
local ef_start = ProtoExpert.new("tolva.start.bad", "No packet start (A5 5A) here",
  expert.group.MALFORMED, expert.severity.ERROR)
tolva.experts = { ef_short, ef_crc, ef_start }

tolva.prefs.ports = Pref.range("TCP ports", "5005,7000", "Ports taken without the heuristic", 65535)
tolva.prefs.check_crc = Pref.bool("Check CRC", true, "Compute the CRC-32C of clear packets")

local tcp_stream = Field.new("tcp.stream")

-- CRC-32C (Castagnoli, reflected 0x82F63B78), table-driven.
local crc_table = {}
for i = 0, 255 do
  local c = i
  for _ = 1, 8 do
    if bit32.band(c, 1) ~= 0 then c = bit32.bxor(bit32.rshift(c, 1), 0x82F63B78)
    else c = bit32.rshift(c, 1) end
  end
  crc_table[i] = c
end
local function crc32c(bytes)
  local crc = 0xFFFFFFFF
  local band, bxor, rshift, byte = bit32.band, bit32.bxor, bit32.rshift, string.byte
  for i = 1, #bytes do
    crc = bxor(crc_table[band(bxor(crc, byte(bytes, i)), 0xFF)], rshift(crc, 8))
  end
  return bxor(crc, 0xFFFFFFFF)
end

-- Command codes by stream and sequence number, learnt on the first pass.
local exchanges = {}
local function exchange_key(sequence)
  local stream = tcp_stream()
  return tostring(stream and stream.value or 0) .. ":" .. tostring(sequence)
end

local function need(tree, payload, size)
  if payload:len() >= size then return true end
  tree:add_proto_expert_info(ef_short)
  return false
end

local function user_address(tree, range)
  tree:add_le(f.enroll, range, bit32.band(range:le_uint(), 0x0FFFFFFF))
  tree:add_le(f.backup, range, bit32.rshift(range:le_uint(), 28))
end

local payloads = {}

payloads[0x01] = function(p, tree, pinfo, sequence)
  if not need(tree, p, 8) then return "command" end
  local code = p(0, 2):le_uint()
  local entry = commands[code] or { string.format("unknown 0x%X", code), "sub-code", "parameter" }
  tree:add_le(f.code, p(0, 2))
  tree:add_le(f.sub_code, p(2, 2)):prepend_text(entry[2] .. ": ")
  local parameter = tree:add_le(f.parameter, p(4, 4))
  if entry[3] == "user" then
    parameter:prepend_text("user address: ")
    user_address(tree, p(4, 4))
  else
    parameter:prepend_text(entry[3] .. ": ")
  end
  if not pinfo.visited then exchanges[exchange_key(sequence)] = code end
  return string.format("command 0x%03X %s sub-code %d parameter %d", code, entry[1],
    p(2, 2):le_uint(), p(4, 4):le_uint())
end

payloads[0x02] = function(p, tree)
  if not need(tree, p, 8) then return "reply" end
  tree:add_le(f.word, p(0, 2))
  tree:add_le(f.reply_zero, p(2, 2))
  tree:add_le(f.value, p(4, 4))
  return string.format("reply word %d value %d", p(0, 2):le_uint(), p(4, 4):le_uint())
end

payloads[0x03] = function(p, tree)
  tree:add(f.data_length, p:len())
  if p:len() > 0 then tree:add(f.data, p()) end
  return string.format("data, %d bytes", p:len())
end

payloads[0x04] = function(p, tree, _, _, flags)
  if not need(tree, p, 8) then return "block" end
  tree:add_le(f.block_total, p(0, 4))
  tree:add_le(f.block_offset, p(4, 4))
  tree:add(f.block_count, p:len() - 8)
  if p:len() > 8 then tree:add(f.block_bytes, p(8)) end
  return string.format("block segment: total %d offset %d bytes %d%s", p(0, 4):le_uint(),
    p(4, 4):le_uint(), p:len() - 8, bit32.band(flags, FLAG_LAST) ~= 0 and " (last)" or "")
end

payloads[0x10] = function(p, tree, _, sequence)
  if not need(tree, p, 52) then return "hello" end
  tree:add_le(f.version, p(0, 4))
  tree:add(f.host_nonce, p(4, 16))
  tree:add(f.host_key, p(20, 32))
  return string.format("hello version %d, tag %08x", p(0, 4):le_uint(), sequence)
end

payloads[0x11] = function(p, tree)
  if not need(tree, p, 48) then return "challenge" end
  tree:add(f.terminal_nonce, p(0, 16))
  tree:add(f.terminal_key, p(16, 32))
  return "challenge"
end

-- A payload that is one run of bytes of a known size.
local function bytes_of(size, field, info)
  return function(p, tree)
    if need(tree, p, size) then tree:add(field, p(0, size)) end
    return info
  end
end

payloads[0x12] = bytes_of(32, f.host_proof, "response (host proof)")

payloads[0x13] = function(p, tree)
  if p:len() == 0 then
    tree:add(f.keyed, false):set_generated()
    tree:add(f.text, "no key: the link stays clear"):set_generated()
    return "welcome, no key: the link stays clear"
  end
  if not need(tree, p, 32) then return "welcome" end
  tree:add(f.terminal_proof, p(0, 32))
  tree:add(f.keyed, true):set_generated()
  return "welcome (terminal proof): sealed from here"
end

payloads[0x14] = function(p, tree)
  if not need(tree, p, 4) then return "refused" end
  tree:add_le(f.reason, p(0, 4))
  return "refused: " .. (refused_reasons[p(0, 4):le_uint()] or "unknown reason")
end

local function relay_device(name)
  return function(p, tree)
    if not need(tree, p, 4) then return name end
    tree:add_le(f.device_id, p(0, 4))
    return string.format("%s device %x", name, p(0, 4):le_uint())
  end
end
payloads[0x30] = relay_device("relay register")
payloads[0x31] = relay_device("relay connect")
payloads[0x35] = relay_device("relay query")

payloads[0x32] = function(p, tree)
  if not need(tree, p, 4) then return "relay incoming" end
  tree:add_le(f.token, p(0, 4))
  return string.format("relay incoming, token %08x", p(0, 4):le_uint())
end

payloads[0x33] = function(p, tree)
  if not need(tree, p, 8) then return "relay accept" end
  tree:add_le(f.device_id, p(0, 4))
  tree:add_le(f.token, p(4, 4))
  return string.format("relay accept device %x token %08x", p(0, 4):le_uint(), p(4, 4):le_uint())
end

payloads[0x34] = function(p, tree)
  if not need(tree, p, 4) then return "relay result" end
  tree:add_le(f.status, p(0, 4))
  local info = "relay result: " .. (relay_statuses[p(0, 4):le_uint()] or "unknown")
  if p:len() >= 8 then
    tree:add_le(f.devices, p(4, 4))
    info = info .. string.format(", %d registered", p(4, 4):le_uint())
  end
  return info
end

payloads[0x36] = bytes_of(16, f.relay_nonce, "relay challenge")
payloads[0x37] = bytes_of(32, f.relay_proof, "relay proof")

local function kind_name(kind)
  return kinds[kind] or string.format("unknown kind 0x%02X", kind)
end

-- One whole packet, as TCP reassembly hands it over.
local function dissect_packet(tvb, pinfo, root)
  pinfo.cols.protocol = "Tolva"
  local tree = root:add(tolva, tvb())
  if tvb:len() < HEADER + TRAILER or tvb(0, 2):uint() ~= 0xA55A then
    tree:add_proto_expert_info(ef_start)
    return tvb:len()
  end
  local kind = tvb(2, 1):uint()
  local flags = tvb(3, 1):uint()
  local sequence = tvb(4, 4):le_uint()
  local length = tvb(8, 4):le_uint()
  tree:add(f.start, tvb(0, 2))
  tree:add(f.kind, tvb(2, 1))
  local flag_tree = tree:add(f.flags, tvb(3, 1))
  flag_tree:add(f.flag_last, tvb(3, 1))
  flag_tree:add(f.flag_sealed, tvb(3, 1))
  local sequence_item = tree:add_le(f.sequence, tvb(4, 4))
  if kind >= 0x11 and kind <= 0x14 then
    sequence_item:append_text(" (the hello's tag)")
  end
  if kind == 0x10 then tree:add_le(f.tag, tvb(4, 4)):set_generated() end
  tree:add_le(f.length, tvb(8, 4))
  tree:add_le(f.link_counter, tvb(12, 2))
  tree:add_le(f.reserved, tvb(14, 2))
  local payload = tvb(HEADER, length):tvb()
  local sealed = bit32.band(flags, FLAG_SEALED) ~= 0
  local info
  if sealed then
    local tree_payload = tree:add(tvb(HEADER, length), "Sealed payload (AES-256-GCM, not opened)")
    if length >= TAG then
      if length > TAG then tree_payload:add(f.ciphertext, tvb(HEADER, length - TAG)) end
      tree_payload:add(f.seal_tag, tvb(HEADER + length - TAG, TAG))
    else
      tree_payload:add_proto_expert_info(ef_short)
    end
    info = string.format("sealed %s, %d bytes of ciphertext", kind_name(kind),
      math.max(length - TAG, 0))
  elseif payloads[kind] then
    info = payloads[kind](payload, tree, pinfo, sequence, flags)
  else
    info = kind_name(kind)
    if length > 0 then tree:add(f.data, tvb(HEADER, length)) end
  end
  if kind >= 0x02 and kind <= 0x04 then
    local code = exchanges[exchange_key(sequence)]
    if code then
      tree:add(f.answers, code):set_generated()
      if not sealed then info = info .. " [" .. (command_names[code] or "?") .. "]" end
    end
  end
  if sealed and kind == 0x01 and not pinfo.visited then
    exchanges[exchange_key(sequence)] = nil
  end
  local crc_range = tvb(HEADER + length, TRAILER)
  local crc_item = tree:add_le(f.crc, crc_range)
  local crc = crc_range:le_uint()
  if sealed and crc == 0 then
    crc_item:append_text(" (none: the tag covers a sealed packet on a stream link)")
  elseif tolva.prefs.check_crc then
    local want = crc32c(tvb:raw(0, HEADER + length))
    if want == crc then
      tree:add(f.crc_status, "good"):set_generated()
    else
      tree:add(f.crc_status, "bad"):set_generated()
      crc_item:add_proto_expert_info(ef_crc, string.format("CRC-32C should be 0x%08x", want))
    end
  end
  tree:append_text(": " .. info)
  -- Several packets may share a TCP segment: each adds to the column.
  if tostring(pinfo.cols.info):find("^Tolva:") == nil then
    pinfo.cols.info = "Tolva: " .. info
  else
    pinfo.cols.info:append("; " .. info)
  end
  return tvb:len()
end

local function packet_length(tvb, _, offset)
  if tvb(offset, 2):uint() ~= 0xA55A then return tvb:len() - offset end
  return HEADER + tvb(offset + 8, 4):le_uint() + TRAILER
end

function tolva.dissector(tvb, pinfo, tree)
  dissect_tcp_pdus(tvb, tree, HEADER, packet_length, dissect_packet, true)
  return tvb:len()
end

-- A stream whose payload starts with a packet start and a known kind.
local function heuristic(tvb, pinfo, tree)
  if tvb:len() < 3 or tvb(0, 2):uint() ~= 0xA55A or kinds[tvb(2, 1):uint()] == nil then
    return false
  end
  pinfo.conversation = tolva
  tolva.dissector(tvb, pinfo, tree)
  return true
end
tolva:register_heuristic("tcp", heuristic)

local tcp_ports = DissectorTable.get("tcp.port")
local registered = nil
local function register_ports()
  if registered then tcp_ports:remove(registered, tolva) end
  registered = tolva.prefs.ports
  tcp_ports:add(registered, tolva)
end
function tolva.prefs_changed() register_ports() end
function tolva.init() exchanges = {} end
register_ports()
