// Sign-in, token exchange and sign-out under the account base.
import type { FastifyInstance } from 'fastify';
import { bodyRecord, type ServiceContext } from '../context.ts';
import { bearerToken } from '../auth/tokens.ts';
import { verifyAgainstNothing, verifyPassword } from '../auth/passwords.ts';

export function accountRoutes(context: ServiceContext) {
  return async function register(app: FastifyInstance): Promise<void> {
    app.post('/app-login.php', async (request, reply) => {
      const body = bodyRecord(request.body);
      const email = typeof body.email === 'string' ? body.email.trim() : '';
      const password = typeof body.password === 'string' ? body.password : '';
      if (email === '' || password === '') {
        return reply.code(400).send({ ok: false, error: 'missing_credentials' });
      }
      const account = await context.accounts.byEmail(email);
      const matches = account ? await verifyPassword(password, account.password) : await verifyAgainstNothing(password);
      if (!account || !matches) return reply.code(401).send({ ok: false, error: 'invalid_credentials' });
      if (account.status === 'suspended') return reply.code(403).send({ ok: false, error: 'suspended' });
      if (!account.email_verified) return reply.code(403).send({ ok: false, error: 'email_unverified' });
      const token = context.tokens.issue('account', account.id, context.lifetimes.accountTokenMs);
      await context.state.save();
      return { ok: true, token, id: account.id, name: account.name, email: account.email };
    });

    app.post('/app-api-token.php', async (request, reply) => {
      const body = bodyRecord(request.body);
      const token = bearerToken(request.headers.authorization) ?? (typeof body.token === 'string' ? body.token : null);
      if (!token) return reply.code(401).send({ ok: false, error: 'missing_token' });
      const record = context.tokens.find('account', token);
      if (!record) return reply.code(401).send({ ok: false, error: 'invalid_token' });
      const account = await context.accounts.byId(record.account_id);
      if (!account) return reply.code(401).send({ ok: false, error: 'invalid_token' });
      if (account.status === 'suspended') return reply.code(403).send({ ok: false, error: 'suspended' });
      const apiToken = context.tokens.issue('api', account.id, context.lifetimes.apiTokenMs, token);
      await context.state.save();
      return { ok: true, api_token: apiToken, expires_in: Math.floor(context.lifetimes.apiTokenMs / 1000) };
    });

    app.post('/app-logout.php', async (request) => {
      const body = bodyRecord(request.body);
      const token = typeof body.token === 'string' ? body.token : bearerToken(request.headers.authorization);
      if (token) {
        context.tokens.revokeAccountToken(token);
        await context.state.save();
      }
      return { ok: true };
    });
  };
}
