#pragma once
// The centres' wire: Unix stream sockets named inside a device folder, reached through that
// folder's descriptor (/proc/self/fd/N/NAME), so that a long host path never meets the socket
// address limit; frames of a 4-byte big-endian length and a binary property list.
#include <memory>
#include <optional>
#include <string>

#include "NSDictionary.h"

class MessagingSocket {
public:
    // An exchange: the client's frame; the server's kReply and its frame at once, or kLater
    // first when the reply waits (or never comes); the client's kReceived once it has the reply.
    static constexpr unsigned char kReply = 'R';
    static constexpr unsigned char kLater = 'L';
    static constexpr unsigned char kReceived = 'A';
    // How long, in real time, either side waits for the other's next step of an exchange in hand.
    static constexpr int kExchangeTimeoutMs = 5000;

    // A connected socket to the centre's name in the device folder; -1 when nobody serves it.
    static int connectTo(const std::string& deviceFolder, const std::string& name);
    // A listening socket bound to the name (an old socket file is replaced); -1 on a failure.
    static int listenOn(const std::string& deviceFolder, const std::string& name);
    // The uid of the process at the other end; nullopt when it cannot be read.
    static std::optional<unsigned> peerUid(int fd);

    static bool writeFrame(int fd, const std::shared_ptr<NSDictionary>& dictionary);
    // A frame's dictionary; nil on end of file, an error, a frame over the limit or one that is
    // not a dictionary.
    static std::shared_ptr<NSDictionary> readFrame(int fd, size_t maximumBytes);
    static bool writeByte(int fd, unsigned char byte);
    static bool readByte(int fd, unsigned char& byte, int timeoutMs);
};
