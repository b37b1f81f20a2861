#pragma once

class Clock;
class Database;
class Members;
class Passwords;
class PhotoStore;
class Replays;
class LiveState;
class LobbyRows;
class PollCache;
class RoomState;
class Tokens;
class Duos;
class QObject;
struct ServerConfig;

/// What the operation handlers work with; owned by the server.
struct Services {
    const ServerConfig &config;
    const Clock &clock;
    Database &db;
    LiveState &presence; // all the shared live state, of which presence is the most of it
    RoomState &room; // the chat room's places and watches, duo lines
    Tokens &tokens;
    Passwords &passwords;
    PhotoStore &photos;
    Members &members;
    Duos &duos;
    LobbyRows &lobbyRows; // shared by every thread
    PollCache &polls; // shared by every thread
    QObject *context; // the serving thread's object, for continuations of slow work
    Replays *replays = nullptr; // the first answers kept for resends
};
