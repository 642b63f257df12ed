#pragma once

// The scene multiplayer's interface. Script RPC configurations store these numbers, so they are fixed.
class MultiplayerAPI {
public:
    enum RPCMode {
        RPC_MODE_DISABLED = 0,
        RPC_MODE_ANY_PEER = 1,
        RPC_MODE_AUTHORITY = 2,
    };
};
