// Headless simulator entry point.
int main() { return 0; }
