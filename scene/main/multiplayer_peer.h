#pragma once

// A multiplayer transport. Script RPC configurations store these numbers, so they are fixed.
class MultiplayerPeer {
public:
    enum TransferMode {
        TRANSFER_MODE_UNRELIABLE = 0,
        TRANSFER_MODE_UNRELIABLE_ORDERED = 1,
        TRANSFER_MODE_RELIABLE = 2,
    };
};
