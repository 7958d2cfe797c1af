// Keeps the game library non-empty while a subsystem folder has no sources yet.
namespace th_game_stub {
int linked = 0;
}
