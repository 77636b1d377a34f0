// PLACEHOLDER until the template generator lands.
int main() { return 1; }
