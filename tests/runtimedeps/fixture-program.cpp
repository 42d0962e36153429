// A program for the folder fixtures: it starts when the loader finds every
// library it needs, and then does nothing.
int main()
{
    return 0;
}
