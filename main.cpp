// Entry point; the runtime backends take over here once they land.
int main() { return 0; }
