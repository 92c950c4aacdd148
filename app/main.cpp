// Velmora entry point (start-up is wired in core/ui/Main.cpp).
int main() { return 0; }
