#pragma once

class Clock;
class Database;
class LoginLimiter;
class Members;
class Passwords;
class PhotoStore;
class Presence;
class Tokens;
class Duos;
class QObject;
struct ServerConfig;

/// What the operation handlers work with; owned by the server.
struct Services {
    const ServerConfig &config;
    const Clock &clock;
    Database &db;
    Presence &presence;
    Tokens &tokens;
    Passwords &passwords;
    LoginLimiter &logins;
    PhotoStore &photos;
    Members &members;
    Duos &duos;
    QObject *context; // the serving thread's object, for continuations of slow work
};
